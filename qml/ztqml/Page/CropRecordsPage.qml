import QtQuick 2.15
import "../ztQuick"
import "../ajax.js" as Ajax

// The user's cutting history.
Item {
    id: page
    objectName: "cropRecordsPage"

    property int serial: 0

    function randomName() {
        var letters = "abcdefghijklmnopqrstuvwxyz123456789".split("");
        for (var i = letters.length - 1; i > 0; --i) {
            var j = Math.floor(Math.random() * (i + 1));
            var swap = letters[i];
            letters[i] = letters[j];
            letters[j] = swap;
        }
        return letters.slice(0, 6).join("");
    }

    function load(pageNumber) {
        serial += 1;
        var asked = serial;
        table.model = [];
        var body = Ajax.form([["keywords", header.searchText], ["limit", 20], ["page", pageNumber]]);
        Ajax.post("template/cutlogNew", body, root.storedToken(), function(text, json) {
            if (!page)
                return;
            if (asked !== page.serial || json.code !== 1 || !json.data)
                return;
            pager.itemCount = Number(json.data.total) || 0;
            var records = json.data.data || [];
            var rows = [];
            for (var i = 0; i < records.length; ++i) {
                var record = records[i];
                var image = String(record.image || "");
                var origin = /^https?:\/\/[^\/?#]+/i.exec(image);
                rows.push({
                    "id": record.id,
                    "url": "svgdata:" + record.turl + "?r=" + new Date().getTime(),
                    "type": Number(record.type),
                    "createTime": typeof record.createtime === "number" ? Ajax.getLocalTime(record.createtime)
                                                                        : String(record.createtime || ""),
                    "machine": String(record.machine || ""),
                    "area": String(record.area === undefined ? "" : record.area),
                    "nowpng": /png$/.test(image) ? image : (origin ? origin[0] + "/uploads/wutu.png" : ""),
                    "name": record.name ? String(record.name) : page.randomName()
                });
            }
            table.model = rows;
        });
    }

    RecordListHeader {
        id: header
        y: 10
        width: parent.width
        title: qsTr("Crop Records") + trans.transString
        onSearch: {
            pager.pageCurrent = 1;
            page.load(1);
        }
    }

    DataQitaTableView {
        id: table
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.bottom: pager.top
        anchors.bottomMargin: 10
        width: parent.width - 10
        columnsWidth: 200
        fields: ["name", "nowpng", "area", "machine", "createTime"]
        headerList: [qsTr("Name") + trans.transString, qsTr("Thumbnail") + trans.transString,
                     qsTr("Cutting area") + trans.transString, qsTr("Machine") + trans.transString,
                     qsTr("Creation time") + trans.transString]
    }

    Pagination {
        id: pager
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        onRequestPage: load(page)
    }

    Component.onCompleted: load(1)
}
