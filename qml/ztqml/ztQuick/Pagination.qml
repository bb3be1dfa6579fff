import QtQuick 2.15
import QtQuick.Controls 2.15

// The pager under a table: total, page buttons around the current page and
// a field to jump to a page; 20 rows a page.
Row {
    id: pager
    objectName: "pagination"
    spacing: 6
    height: 36

    property int pageCurrent: 1
    property int itemCount: 0
    readonly property int pageSize: 20
    readonly property int pageTotal: Math.ceil(itemCount / pageSize)
    signal requestPage(int page, int count)

    // Labels and pages of the buttons: "<", 1, "...", middle pages, "...", last, ">".
    readonly property var buttons: {
        var list = [{"label": "<", "page": pageCurrent - 1, "name": "pagePrev"}];
        if (pageTotal >= 1)
            list.push({"label": "1", "page": 1, "name": "pageButton_1"});
        var from = Math.max(2, pageCurrent - 1);
        var to = Math.min(pageTotal - 1, pageCurrent + 1);
        if (from > 2)
            list.push({"label": "...", "page": 0, "name": "pageDotsBefore"});
        for (var page = from; page <= to; ++page)
            list.push({"label": String(page), "page": page, "name": "pageButton_" + page});
        if (to < pageTotal - 1)
            list.push({"label": "...", "page": 0, "name": "pageDotsAfter"});
        if (pageTotal > 1)
            list.push({"label": String(pageTotal), "page": pageTotal, "name": "pageButton_" + pageTotal});
        list.push({"label": ">", "page": pageCurrent + 1, "name": "pageNext"});
        return list;
    }

    // A page outside 1 to the total, or the current one, does nothing.
    function goTo(page) {
        if (page !== Math.floor(page) || page < 1 || page > pageTotal || page === pageCurrent)
            return false;
        pageCurrent = page;
        requestPage(page, pageSize);
        return true;
    }

    Text {
        objectName: "pageTotalText"
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("total") + trans.transString + " " + pager.itemCount + " " + qsTr("item") + trans.transString
        color: "#666666"
    }
    Repeater {
        model: pager.buttons
        Rectangle {
            objectName: modelData.name
            property string label: modelData.label
            width: Math.max(32, buttonText.implicitWidth + 12)
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            border.color: "#DDDDDD"
            radius: 3
            Text {
                id: buttonText
                anchors.centerIn: parent
                text: modelData.label
                color: modelData.page === pager.pageCurrent && modelData.label !== "<" && modelData.label !== ">"
                       ? root.page_btn_color : "#666666"
            }
            MouseArea {
                anchors.fill: parent
                enabled: modelData.page > 0
                onClicked: pager.goTo(modelData.page)
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("to") + trans.transString
        color: "#666666"
    }
    TextField {
        objectName: "pageField"
        width: 60
        height: 32
        anchors.verticalCenter: parent.verticalCenter
        validator: IntValidator { bottom: 0 }
        selectByMouse: true
        onAccepted: pager.goTo(Number(text))
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("page") + trans.transString
        color: "#666666"
    }
}
