import QtQuick 2.15
import "../ztQuick"
import "../ajax.js" as Ajax

// The designs the user saved to the cloud, with sharing.
Item {
    id: page
    objectName: "savedVersionsPage"

    // Only the latest list request fills the table.
    property int serial: 0

    function thumbnailOf(image) {
        image = String(image || "");
        if (/png$/.test(image))
            return image;
        // The back end's placeholder on the picture's own host.
        var origin = /^https?:\/\/[^\/?#]+/i.exec(image);
        var host = origin ? origin[0] : /^https?:\/\/[^\/?#]+/i.exec(root.imageHost())[0];
        return host + "/uploads/wutu.png";
    }

    function load(pageNumber) {
        serial += 1;
        var asked = serial;
        table.model = [];
        var body = Ajax.form([["keywords", header.searchText], ["limit", 20], ["page", pageNumber]]);
        Ajax.post("template/myTemplateNew", body, root.storedToken(), function(text, json) {
            if (!page)
                return;
            if (asked !== page.serial || json.code !== 1 || !json.data)
                return;
            pager.itemCount = Number(json.data.total) || 0;
            var records = json.data.data || [];
            var rows = [];
            for (var i = 0; i < records.length; ++i) {
                var record = records[i];
                rows.push({
                    "id": record.id,
                    "content": String(record.content || ""),
                    "url": "svgdata:" + record.turl + "?r=" + new Date().getTime(),
                    "type": Number(record.type),
                    "createTime": typeof record.createtime === "number" ? Ajax.getLocalTime(record.createtime)
                                                                        : String(record.createtime || ""),
                    "status": record.status === "normal" ? qsTr("Yes") : qsTr("No"),
                    "password": record.password === null || record.password === undefined ? "" : String(record.password),
                    "share_code": String(record.share_code || ""),
                    "image": page.thumbnailOf(record.image),
                    "name": String(record.name || "")
                });
            }
            table.model = rows;
        });
    }

    function reload() {
        load(pager.pageCurrent);
    }

    function updateRow(index, changes) {
        var rows = table.model.slice();
        var row = rows[index];
        for (var key in changes)
            row[key] = changes[key];
        var selected = table.selectedIndex;
        table.model = rows;
        table.selectedIndex = selected;
    }

    function needSelection() {
        if (table.selectedRow)
            return true;
        messageBox.show(qsTr("Info") + trans.transString,
                        qsTr("No, please check the option you want to operate!") + trans.transString);
        return false;
    }

    function share(shared) {
        if (!needSelection())
            return;
        var row = table.selectedRow;
        var index = table.selectedIndex;
        if (!shared && !row.password.length) {
            messageBox.show(qsTr("Info") + trans.transString, qsTr("Please select a shared data!") + trans.transString);
            return;
        }
        var asked = serial;
        Ajax.post("template/share", Ajax.form([["id", row.id], ["type", shared ? "share" : "unshare"]]), root.storedToken(),
                  function(text, json) {
            if (!page)
                return;
            if (json.code !== 1) {
                messageBox.show(qsTr("Info") + trans.transString, String(json.msg || qsTr("Network Error")));
                return;
            }
            if (asked === page.serial) {
                if (shared)
                    page.updateRow(index, {"status": qsTr("Yes"), "password": String(json.data ? json.data.password : "")});
                else
                    page.updateRow(index, {"status": qsTr("No"), "password": ""});
            }
            messageBox.show(qsTr("Info") + trans.transString,
                            shared ? qsTr("Shared") + trans.transString : qsTr("Share has been canceled.") + trans.transString);
        });
    }

    function remove() {
        if (!needSelection())
            return;
        var row = table.selectedRow;
        messageBox.ask(qsTr("Info") + trans.transString, qsTr("Are you sure you want to delete it?") + trans.transString,
                       function() {
            Ajax.post("template/del", Ajax.form([["id", row.id]]), root.storedToken(), function(text, json) {
                if (!page)
                    return;
                if (json.code !== 1) {
                    messageBox.show(qsTr("Info") + trans.transString, String(json.msg || qsTr("Network Error")));
                    return;
                }
                page.reload();
            });
        });
    }

    RecordListHeader {
        id: header
        y: 10
        width: parent.width
        title: qsTr("Saved Versions") + trans.transString
        onSearch: {
            pager.pageCurrent = 1;
            page.load(1);
        }
    }

    DataQitaTableView {
        id: table
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.bottom: buttons.top
        anchors.bottomMargin: 10
        width: parent.width - 10
        columnsWidth: 180
        fields: ["name", "image", "share_code", "password", "status", "createTime"]
        headerList: [qsTr("Name") + trans.transString, qsTr("Thumbnail") + trans.transString,
                     qsTr("Share code") + trans.transString, qsTr("Identify code") + trans.transString,
                     qsTr("Share or not") + trans.transString, qsTr("Creation time") + trans.transString]
    }

    Row {
        id: buttons
        anchors.bottom: pager.top
        anchors.bottomMargin: 10
        spacing: 10
        CusButton_Blue {
            objectName: "deleteButton"
            width: 120
            height: 40
            color: root.delete_bn_color
            text: qsTr("Delete") + trans.transString
            onClicked: page.remove()
        }
        CusButton_Blue {
            objectName: "shareButton"
            width: 120
            height: 40
            color: root.share_btn_color
            text: qsTr("Share") + trans.transString
            onClicked: page.share(true)
        }
        CusButton_Blue {
            objectName: "cancelShareButton"
            width: 120
            height: 40
            color: root.cancelshare_btn_color
            text: qsTr("Cancel share") + trans.transString
            onClicked: page.share(false)
        }
    }

    Pagination {
        id: pager
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        onRequestPage: load(page)
    }

    Component.onCompleted: load(1)
}
