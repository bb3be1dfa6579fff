import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ajax.js" as Ajax

// A table of records with a header row: each row shows the named fields
// (its fields from the last defined backwards), as many as there are titles;
// web addresses show as pictures. A double click opens the row's design.
Rectangle {
    id: table
    objectName: "dataTable"
    color: "transparent"

    property var headerList: []
    // Row members in column order (records reach the view as maps without order).
    property var fields: []
    property int columnsWidth: 150
    property var model: []
    property int selectedIndex: -1
    readonly property var selectedRow: selectedIndex >= 0 && selectedIndex < model.length ? model[selectedIndex] : null

    // Refilling the table clears the selection.
    onModelChanged: selectedIndex = -1

    function cellsOf(row) {
        return fields.slice(0, headerList.length).map(function(key) { return row[key]; });
    }

    function open(row) {
        databtn.show();
        databtn1.show();
        view.hide();
        var address = String(row.url).substring(8);
        if (Number(row.type) === 0)
            mw.sendfiledata(address, row.name);
        else
            mw.sendnewfiledata(address, row.name);
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, table.headerList.length * table.columnsWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        ScrollBar.horizontal: ScrollBar {}

        Rectangle {
            id: header
            width: table.headerList.length * table.columnsWidth
            height: 40
            color: root.isred === 1 ? "black" : "#9d9d9d"
            Row {
                Repeater {
                    model: table.headerList
                    Text {
                        width: table.columnsWidth
                        height: 40
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        color: root.isred === 1 ? "white" : "black"
                        elide: Text.ElideRight
                    }
                }
            }
        }
        ListView {
            id: rows
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: header.width
            height: parent.height - header.height
            clip: true
            model: table.model
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: rowItem
                objectName: "tableRow_" + index
                width: header.width
                height: 170
                color: table.selectedIndex === index ? "#EAF1FF" : "white"
                border.width: 1
                border.color: "#E6E6E6"
                readonly property var cells: table.cellsOf(modelData)
                Row {
                    Repeater {
                        model: rowItem.cells
                        Item {
                            objectName: "cell_" + index
                            property string text: String(modelData === undefined || modelData === null ? "" : modelData)
                            readonly property bool isAddress: /^(file|http)/.test(text)
                            width: table.columnsWidth
                            height: 170
                            Image {
                                visible: parent.isAddress
                                anchors.centerIn: parent
                                width: 150
                                height: 150
                                asynchronous: true
                                fillMode: Image.PreserveAspectFit
                                sourceSize: Qt.size(150, 150)
                                source: parent.isAddress ? Ajax.thumbnailSource(parent.text) : ""
                            }
                            Text {
                                visible: !parent.isAddress
                                anchors.fill: parent
                                anchors.margins: 6
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: parent.text
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: table.selectedIndex = index
                    onDoubleClicked: table.open(modelData)
                }
            }
        }
    }
}
