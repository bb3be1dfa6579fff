import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../ztQuick"
import "../../ajax.js" as Ajax

// A template list of the back office at one workflow stage, with its
// action buttons, tick boxes, pager and the edit, privileged share and
// import helpers of the design list.
Item {
    id: page
    objectName: "templateListPage"

    // "design", "test", "share", "special" or "audit".
    property string kind: "design"
    property int auditStep: 3
    readonly property int step: kind === "design" ? 0 : kind === "test" ? 1 : kind === "audit" ? auditStep : 2
    readonly property string title: kind === "design" ? "图档设计" : kind === "test" ? "图档测试"
                                   : kind === "audit" ? "图档审核" : "图档分享"
    property var rows: []
    property var ticked: []
    property int serial: 0
    property bool importing: false

    // Columns after the tick box: title, member (or "thumbnail", "actions"), width.
    readonly property var columns: {
        var id = ["ID", "id", 80], thumb = ["缩略图", "thumbnail", 120], name = ["名称", "name1", 220],
            english = ["英文名", "name2", 220], actions = ["操作", "actions", 160];
        if (kind === "audit")
            return [id, ["编码", "code", 120], thumb, name, english, actions];
        if (kind === "share")
            return [id, thumb, name, ["分享码", "share_code", 120], ["密码", "password", 120], actions];
        if (kind === "special")
            return [id, thumb, name, ["分享码", "share_code", 120], ["密码", "password", 120],
                    ["Admin_ids", "admin_ids", 120], actions];
        return [id, thumb, name, english, actions];
    }

    // Action buttons: label, what they do (a stage number, "delete", "share",
    // "unshare", "special", "import", "upload"), confirmation title and text.
    readonly property var actionList: {
        var back = ["退回设计", 0, "退回设计", "确定要退回设计吗?"];
        var audit = ["提交审核", 3, "提交审核", "确定要提交审核吗?"];
        if (kind === "design")
            return [["导入数据(新)", "import"], ["上传图纸到七牛云", "upload"],
                    ["提交测试", 1, "提交测试", "确定提交测试吗?"], ["提交分享", 2, "提交分享", "确定提交分享吗?"],
                    ["提交审核", 3, "提交审核", "确定提交审核吗?"], ["批量删除", "delete", "删除", "您确定要删除吗？"]];
        if (kind === "test")
            return [back, audit];
        if (kind === "share")
            return [back, ["提交测试", 1, "提交测试", "确定要提交测试吗?"], audit, ["特权分享", "special"]];
        if (kind === "special")
            return [back, ["提交测试", 1, "提交测试", "确定要提交测试吗?"], audit, ["特权分享", "special"],
                    ["撤回到图档分享", "unshare", "取消分享", "确定要取消分享吗?"]];
        if (auditStep === 3)
            return [back, ["提交待发布", 4, "提交待发布", "确定要提交待发布吗?"]];
        if (auditStep === 4)
            return [["退回待审核", 3, "退回待审核", "确定要退回待审核吗?"], ["提交发布", 5, "提交发布", "确定要提交发布吗?"]];
        return [["退回待发布", 4, "退回待发布", "确定要退回待发布吗?"]];
    }

    function addressOf(code, suffix) {
        return root.routingServer(0) + encodeURIComponent(String(code)) + suffix + "?timestamp=" + new Date().getTime();
    }

    function load(pageNumber) {
        serial += 1;
        var asked = serial;
        rows = [];
        ticked = [];
        pager.pageCurrent = pageNumber;
        var body = {"page": pageNumber, "keywords": header.searchText, "limit": 20, "step": step};
        if (kind === "special")
            body.special = 1;
        Ajax.postJson("template_new/drawingList", body, root.accesstoken, function(text, json) {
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
            var records = json.data.data || [];
            var list = [];
            var members = ["code", "name1", "name2", "type1", "type2", "brand1", "brand2", "series1", "series2",
                           "model1", "model2", "year1", "year2", "submodel1", "submodel2", "share_code", "password", "admin_ids"];
            for (var i = 0; i < records.length; ++i) {
                var row = {"id": records[i].id};
                for (var m = 0; m < members.length; ++m) {
                    var value = records[i][members[m]];
                    row[members[m]] = value === undefined || value === null ? "" : String(value);
                }
                row.thumbnail = page.addressOf(row.code, ".png");
                row.design = page.addressOf(row.code, ".pdb");
                list.push(row);
            }
            page.rows = list;
        });
    }

    function tick(id, on) {
        var list = ticked.filter(function(other) { return other !== id; });
        if (on)
            list.push(id);
        ticked = list;
    }

    function tickAll(on) {
        ticked = on ? rows.map(function(row) { return row.id; }) : [];
    }

    // Success texts only for a reply that says so; otherwise its message.
    function afterReply(text, json) {
        if (json.code !== 1) {
            messageBox.show("提示", String(json.msg || "执行失败~"));
            return;
        }
        messageBox.show("提示", "已执行~");
        load(1);
    }

    function run(action) {
        var what = action[1];
        if (what === "import") {
            mw.newuploadFiles();
            return;
        }
        if (what === "upload") {
            mw.uploadFilesQiniu();
            return;
        }
        if (!ticked.length) {
            messageBox.show("提示", "未选中任何数据~");
            return;
        }
        var ids = ticked.join(",");
        if (what === "special") {
            adminField.text = "";
            specialWindow.visible = true;
            return;
        }
        messageBox.ask(action[2], action[3], function() {
            if (what === "delete")
                Ajax.postJson("template_new/templateDel", {"id": ids}, root.accesstoken, function(text, json) {
                    if (page)
                        page.afterReply(text, json);
                });
            else if (what === "unshare" || what === "share")
                Ajax.postJson("template/templateShare", {"id": ids, "type": what}, root.accesstoken, function(text, json) {
                    if (page)
                        page.afterReply(text, json);
                });
            else
                Ajax.postJson("template_new/changeStep", {"step": what, "id": ids}, root.accesstoken, function(text, json) {
                    if (page)
                        page.afterReply(text, json);
                });
        });
    }

    function share(on) {
        if (!ticked.length) {
            messageBox.show("提示", "未选中任何数据~");
            return;
        }
        var ids = ticked.join(",");
        messageBox.ask(on ? "分享" : "取消分享", on ? "确定要分享吗?" : "确定要取消分享吗?", function() {
            Ajax.postJson("template/templateShare", {"id": ids, "type": on ? "share" : "unshare"}, root.accesstoken,
                          function(text, json) {
                              if (page)
                                  page.afterReply(text, json);
                          });
        });
    }

    function shareSpecial() {
        if (!adminField.text.length) {
            messageBox.show("提示", "admin_ids不能为空~");
            return;
        }
        var ids = ticked.join(",");
        var admins = adminField.text;
        messageBox.ask("分享", "确定要分享吗?", function() {
            specialWindow.visible = false;
            Ajax.postJson("template/templateShare", {"id": ids, "type": "share", "admin_ids": admins}, root.accesstoken,
                          function(text, json) {
                              if (page)
                                  page.afterReply(text, json);
                          });
        });
    }

    function openDesign(row) {
        mw.sendnewfiledata(row.design, row.name1);
        databtn.show();
        databtn1.show();
        view.hide();
    }

    function edit(row) {
        editWindow.row = row;
        for (var i = 0; i < editFields.count; ++i)
            editFields.itemAt(i).children[1].text = row[editFields.model[i][1]];
        editWindow.visible = true;
    }

    function saveEdit() {
        var body = {"id": editWindow.row.id};
        for (var i = 0; i < editFields.count; ++i)
            body[editFields.model[i][1]] = editFields.itemAt(i).children[1].text;
        Ajax.postJson("template_new/templateEdit", body, root.accesstoken, function(text, json) {
            if (!page)
                return;
            if (json.code !== 1) {
                messageBox.show("提示", String(json.msg || "执行失败~"));
                return;
            }
            editWindow.visible = false;
            page.load(1);
        });
    }

    // The import's records from the main window: line breaks and stray escapes
    // go; the text travels percent-encoded, so "&" in a name survives.
    function importRecords(text) {
        var cleaned = String(text).replace(/[\n\r\u21b5]/g, "").replace(/\\r/g, "").split("\"'\\n").join("");
        importing = true;
        Ajax.post("template_new/import_new", Ajax.form([["data", cleaned]]), root.accesstoken, function(reply, json) {
            if (!page)
                return;
            page.importing = false;
            if (json.code !== 1) {
                messageBox.show("提示", String(json.msg || "导入失败~"));
                return;
            }
            page.load(1);
        }, function() {
            if (!page)
                return;
            page.importing = false;
            messageBox.show("提示", "导入失败~");
        });
    }

    Connections {
        target: mw
        ignoreUnknownSignals: true
        function onNewsendtoupload(text) {
            if (page.kind === "design")
                page.importRecords(text);
        }
    }

    StaffListHeader {
        id: header
        width: parent.width
        title: page.title
        onSearch: page.load(1)
        actions: [
            Repeater {
                model: page.actionList
                StaffButton {
                    objectName: "action_" + modelData[0]
                    text: modelData[0]
                    onClicked: page.run(modelData)
                }
            }
        ]
    }

    Row {
        id: tabs
        objectName: "auditTabs"
        visible: page.kind === "audit"
        anchors.top: header.bottom
        height: visible ? 40 : 0
        spacing: 6
        Repeater {
            model: [[3, "待审核"], [4, "待发布"], [5, "已发布"]]
            Rectangle {
                objectName: "auditTab_" + modelData[0]
                width: 90
                height: 36
                radius: 4
                color: page.auditStep === modelData[0] ? "#EC9911" : "#B8B8B8"
                Text {
                    anchors.centerIn: parent
                    text: modelData[1]
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        page.auditStep = modelData[0];
                        page.load(1);
                    }
                }
            }
        }
    }

    Rectangle {
        id: tableHeader
        anchors.top: tabs.bottom
        anchors.topMargin: 6
        width: parent.width - 10
        height: 40
        color: "#5A5A5A"
        Row {
            anchors.fill: parent
            CheckBox {
                objectName: "tickAll"
                width: 50
                height: 40
                checked: page.rows.length > 0 && page.ticked.length === page.rows.length
                onClicked: page.tickAll(checked)
            }
            Repeater {
                model: page.columns
                Text {
                    width: modelData[2]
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
        anchors.bottom: shareRow.top
        anchors.bottomMargin: 6
        width: tableHeader.width
        clip: true
        model: page.rows
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            objectName: "staffRow_" + index
            width: table.width
            height: 90
            border.color: "#E6E6E6"
            readonly property var row: modelData
            Row {
                anchors.fill: parent
                CheckBox {
                    objectName: "tick_" + index
                    width: 50
                    height: 90
                    checked: page.ticked.indexOf(modelData.id) >= 0
                    onClicked: page.tick(modelData.id, checked)
                }
                Repeater {
                    model: page.columns
                    Item {
                        width: modelData[2]
                        height: 90
                        Image {
                            visible: modelData[1] === "thumbnail"
                            objectName: visible ? "thumbnail" : ""
                            anchors.centerIn: parent
                            width: 80
                            height: 80
                            asynchronous: true
                            fillMode: Image.PreserveAspectFit
                            sourceSize: Qt.size(80, 80)
                            source: visible ? Ajax.thumbnailSource(row.thumbnail) : ""
                            MouseArea {
                                anchors.fill: parent
                                onClicked: page.openDesign(row)
                            }
                        }
                        Text {
                            visible: modelData[1] !== "thumbnail" && modelData[1] !== "actions"
                            anchors.fill: parent
                            anchors.margins: 4
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: visible ? String(row[modelData[1]]) : ""
                        }
                        Row {
                            visible: modelData[1] === "actions"
                            anchors.centerIn: parent
                            spacing: 6
                            StaffButton {
                                visible: page.kind === "design"
                                objectName: "editButton"
                                width: 60
                                text: "编辑"
                                onClicked: page.edit(row)
                            }
                            StaffButton {
                                objectName: "viewButton"
                                width: 60
                                text: "查看"
                                onClicked: page.openDesign(row)
                            }
                        }
                    }
                }
            }
        }
    }

    Row {
        id: shareRow
        anchors.bottom: pager.top
        anchors.bottomMargin: 6
        height: visible ? 40 : 0
        visible: page.kind === "share" || page.kind === "special"
        spacing: 8
        StaffButton {
            objectName: "shareButton"
            text: "分享"
            onClicked: page.share(true)
        }
        StaffButton {
            objectName: "unshareButton"
            text: "取消分享"
            onClicked: page.share(false)
        }
    }

    Pagination {
        id: pager
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        onRequestPage: load(page)
    }

    // The ring of ten dots while an import runs.
    Item {
        objectName: "importDots"
        visible: page.importing
        anchors.centerIn: parent
        width: 80
        height: 80
        z: 50
        RotationAnimator on rotation {
            running: page.importing
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
        }
        Repeater {
            model: 10
            Rectangle {
                width: 10
                height: 10
                radius: 5
                color: "#2F80ED"
                x: 35 + 35 * Math.cos(index * Math.PI / 5)
                y: 35 + 35 * Math.sin(index * Math.PI / 5)
            }
        }
    }

    // "特权分享": admin ids for a privileged share.
    Rectangle {
        id: specialWindow
        objectName: "specialWindow"
        visible: false
        z: 60
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: 300
        height: 200
        border.color: "#C8C8C8"
        Rectangle {
            width: parent.width
            height: 36
            color: "#2F80ED"
            Text {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "特权分享"
                color: "white"
            }
            Text {
                objectName: "specialClose"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "X"
                color: "white"
                MouseArea {
                    anchors.fill: parent
                    onClicked: specialWindow.visible = false
                }
            }
            MouseArea {
                anchors.fill: parent
                anchors.rightMargin: 30
                drag.target: specialWindow
            }
        }
        Row {
            x: 10
            y: 60
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Admin_ids："
            }
            CusTextField {
                id: adminField
                objectName: "adminIdsField"
                width: 180
                height: 36
                placeholderText: "请输入admin_ids~"
            }
        }
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            StaffButton {
                objectName: "specialOk"
                text: "Ok"
                onClicked: page.shareSpecial()
            }
            StaffButton {
                objectName: "specialCancel"
                text: "Cancel"
                color: "#9E9E9E"
                onClicked: specialWindow.visible = false
            }
        }
    }

    // "修改参数": the catalogue texts of one template.
    Rectangle {
        id: editWindow
        objectName: "editWindow"
        property var row: ({})
        visible: false
        z: 60
        anchors.centerIn: parent
        width: 560
        height: 420
        border.color: "#C8C8C8"
        MouseArea {
            anchors.fill: parent
        }
        Text {
            x: 16
            y: 12
            text: "修改参数"
            font.pixelSize: 18
            font.bold: true
        }
        Grid {
            x: 16
            y: 50
            columns: 2
            rowSpacing: 8
            columnSpacing: 16
            Repeater {
                id: editFields
                model: [["类型", "type1"], ["英文类型", "type2"], ["品牌", "brand1"], ["英文品牌", "brand2"],
                        ["车系", "series1"], ["英文车系", "series2"], ["车型", "model1"], ["英文车型", "model2"],
                        ["年", "year1"], ["英文年", "year2"], ["子型", "submodel1"], ["英文子型", "submodel2"]]
                Row {
                    spacing: 6
                    Text {
                        width: 70
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData[0]
                    }
                    CusTextField {
                        objectName: "edit_" + modelData[1]
                        width: 180
                        height: 36
                    }
                }
            }
        }
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            StaffButton {
                objectName: "editCancel"
                text: "取消"
                color: "#9E9E9E"
                onClicked: editWindow.visible = false
            }
            StaffButton {
                objectName: "editOk"
                text: "确定"
                onClicked: page.saveEdit()
            }
        }
    }

    Component.onCompleted: load(1)
}
