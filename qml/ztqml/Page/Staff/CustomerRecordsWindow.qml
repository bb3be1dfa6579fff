import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../ztQuick"
import "../../ajax.js" as Ajax

// One customer's saved designs ("用户版型数据") or cut records ("用户裁切数据").
Rectangle {
    id: window
    objectName: "customerRecordsWindow"
    visible: false
    z: 40
    color: "white"
    border.color: "#C8C8C8"

    property var customer: ({})
    property string kind: "designs"
    property var rows: []
    property int serial: 0

    readonly property var columns: kind === "designs"
        ? [["分享ID", "id", 90], ["名称", "name", 180], ["缩略图", "image", 120], ["分享码", "share_code", 120],
           ["密码", "password", 100], ["创建时间", "createtime", 180]]
        : [["分享ID", "id", 90], ["名称", "name", 180], ["缩略图", "image", 120], ["面积", "area", 100],
           ["机器", "machine", 120], ["裁切时间", "createtime", 180]]

    function openFor(record, what) {
        customer = record;
        kind = what;
        searchField.text = "";
        visible = true;
        load(1);
    }

    function load(pageNumber) {
        serial += 1;
        var asked = serial;
        rows = [];
        pager.pageCurrent = pageNumber;
        var path = kind === "designs" ? "template/userTempalte" : "template/userCutlog";
        Ajax.postJson(path, {"page": pageNumber, "keywords": searchField.text, "limit": 20, "user_id": customer.id},
                      root.accesstoken, function(text, json) {
            if (!window)
                return;
            if (asked !== window.serial || json.code !== 1 || !json.data)
                return;
            pager.itemCount = Number(json.data.total) || 0;
            window.rows = json.data.data || [];
        });
    }

    function cell(row, member) {
        var value = row[member];
        if (member === "createtime" && typeof value === "number")
            return Ajax.getLocalTime(value);
        if (member === "password" && (value === undefined || value === null || value === ""))
            return "暂无";
        return value === undefined || value === null ? "" : String(value);
    }

    function openDesign(row) {
        var address = String(row.url || "");
        if (!Ajax.isWebAddress(address))
            return;
        visible = false;
        if (Number(row.type) === 1)
            mw.sendnewfiledata(address, String(row.name || ""));
        else
            mw.sendfiledata(address, String(row.name || ""));
        databtn.show();
        databtn1.show();
        view.hide();
    }

    MouseArea {
        anchors.fill: parent
    }
    Text {
        x: 16
        y: 12
        text: (window.kind === "designs" ? "用户版型数据" : "用户裁切数据")
        font.pixelSize: 18
        font.bold: true
    }
    Text {
        objectName: "customerHeading"
        x: 16
        y: 44
        text: "当前用户ID:" + String(window.customer.id) + "    当前用户名:" + String(window.customer.username || "")
    }
    Text {
        objectName: "customerClose"
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 12
        text: "X"
        font.pixelSize: 18
        MouseArea {
            anchors.fill: parent
            onClicked: window.visible = false
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 50
        y: 36
        spacing: 8
        CusTextField {
            id: searchField
            objectName: "customerSearchField"
            width: 200
            height: 36
            placeholderText: "搜索"
        }
        StaffButton {
            objectName: "customerSearchButton"
            text: "搜索"
            onClicked: {
                if (!searchField.text.length)
                    messageBox.show("提示", "搜索不能为空~");
                else
                    window.load(1);
            }
        }
    }
    Rectangle {
        id: tableHeader
        y: 84
        x: 10
        width: parent.width - 20
        height: 36
        color: "#5A5A5A"
        Row {
            Repeater {
                model: window.columns.concat([["操作", "", 100]])
                Text {
                    width: modelData[2]
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData[0]
                    color: "white"
                }
            }
        }
    }
    ListView {
        id: table
        anchors.top: tableHeader.bottom
        anchors.bottom: pager.top
        x: 10
        width: tableHeader.width
        clip: true
        model: window.rows
        delegate: Rectangle {
            objectName: "recordRow_" + index
            width: table.width
            height: 90
            border.color: "#E6E6E6"
            readonly property var row: modelData
            Row {
                anchors.fill: parent
                Repeater {
                    model: window.columns
                    Item {
                        width: modelData[2]
                        height: 90
                        Image {
                            visible: modelData[1] === "image"
                            anchors.centerIn: parent
                            width: 80
                            height: 80
                            asynchronous: true
                            fillMode: Image.PreserveAspectFit
                            source: visible ? Ajax.thumbnailSource(row.image) : ""
                        }
                        Text {
                            visible: modelData[1] !== "image"
                            anchors.fill: parent
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: visible ? window.cell(row, modelData[1]) : ""
                        }
                    }
                }
                StaffButton {
                    objectName: "recordView"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "查看"
                    onClicked: window.openDesign(row)
                }
            }
        }
    }
    Pagination {
        id: pager
        x: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        onRequestPage: window.load(page)
    }
}
