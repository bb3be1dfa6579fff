import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../ztQuick"
import "../../ajax.js" as Ajax

// "用户数据": the customers, each with a window of their saved designs or
// cut records.
Item {
    id: page
    objectName: "customerPage"

    property var rows: []
    property int serial: 0

    function load(pageNumber) {
        serial += 1;
        var asked = serial;
        rows = [];
        pager.pageCurrent = pageNumber;
        Ajax.postJson("user/user", {"page": pageNumber, "keywords": header.searchText, "limit": 20}, root.accesstoken,
                      function(text, json) {
            if (!page)
                return;
            if (asked !== page.serial)
                return;
            if (json.code !== 1 || !json.data) {
                if (json.msg)
                    messageBox.show("提示", String(json.msg));
                return;
            }
            pager.itemCount = Number(json.data.total) || 0;
            page.rows = json.data.data || [];
        });
    }

    function expiry(value) {
        return Number(value) ? Ajax.getLocalTime(Number(value)) : "无";
    }

    StaffListHeader {
        id: header
        width: parent.width
        title: "用户数据"
        onSearch: page.load(1)
    }

    Rectangle {
        id: tableHeader
        anchors.top: header.bottom
        width: parent.width - 10
        height: 40
        color: "#5A5A5A"
        Row {
            Repeater {
                model: [["用户ID", 100], ["用户名", 200], ["到期时间", 200], ["剩余面积", 120], ["操作", 300]]
                Text {
                    width: modelData[1]
                    height: 40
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
        width: tableHeader.width
        clip: true
        model: page.rows
        delegate: Rectangle {
            objectName: "customerRow_" + index
            width: table.width
            height: 60
            border.color: "#E6E6E6"
            Row {
                anchors.fill: parent
                Repeater {
                    model: [[String(modelData.id), 100], [String(modelData.username || ""), 200],
                            [page.expiry(modelData.vip_expired), 200], [String(modelData.area === undefined ? "" : modelData.area), 120]]
                    Text {
                        width: modelData[1]
                        height: 60
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData[0]
                        elide: Text.ElideRight
                    }
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    StaffButton {
                        objectName: "customerDesigns"
                        text: "查看用户版型"
                        onClicked: records.openFor(modelData, "designs")
                    }
                    StaffButton {
                        objectName: "customerCuts"
                        text: "查看裁切记录"
                        onClicked: records.openFor(modelData, "cuts")
                    }
                }
            }
        }
    }
    Pagination {
        id: pager
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        onRequestPage: load(page)
    }

    CustomerRecordsWindow {
        id: records
        anchors.fill: parent
    }

    Component.onCompleted: load(1)
}
