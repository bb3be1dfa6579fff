import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.settings 1.0
import "../ztQuick"
import "../ajax.js" as Ajax

// The template library: a line, a data language and six cascading choices
// narrow it down to one template, opened in the editor by a double click.
Rectangle {
    id: page
    objectName: "dataCenterPage"
    color: "transparent"

    readonly property var levels: ["type", "brand", "series", "model", "year", "submodel"]
    readonly property var levelTitles: [QT_TR_NOOP("Select Category"), QT_TR_NOOP("Select Brand"), QT_TR_NOOP("Select Model"),
                                        QT_TR_NOOP("Select Variant"), QT_TR_NOOP("Select Year"), QT_TR_NOOP("Select Submodel")]
    property var chosen: ["", "", "", "", "", ""]
    property var lists: [[], [], [], [], [], []]
    property var brandLetters: []
    property string brandLetter: ""
    property var results: []
    property var lines: []
    property int lineIndex: -1
    property int openList: -1
    property bool lineListOpen: false
    // Every choice, line or language change starts a new generation; a reply
    // counts only when it answers the current one.
    property int generation: 0

    Settings {
        id: pageSettings
    }

    function setList(level, entries) {
        var copy = lists.slice();
        copy[level] = entries;
        lists = copy;
    }

    function setChosen(level, value) {
        var copy = chosen.slice();
        copy[level] = value;
        chosen = copy;
    }

    // Empties the lists and choices below a level (and the results).
    function clearBelow(level) {
        var copyLists = lists.slice();
        var copyChosen = chosen.slice();
        for (var i = level + 1; i < 6; ++i) {
            copyLists[i] = [];
            copyChosen[i] = "";
        }
        lists = copyLists;
        chosen = copyChosen;
        results = [];
    }

    function keywords(level) {
        return chosen.slice(0, level + 1).join("-");
    }

    function post(path, body, answer) {
        var asked = generation;
        Ajax.postJson(path, body, root.accesstoken, function(text, json) {
            if (!page)
                return;
            if (asked === page.generation)
                answer(json, true);
        }, function() {
            if (!page)
                return;
            if (asked === page.generation)
                answer({}, false);
        });
    }

    function requestLines() {
        Ajax.postJson("template_new/getLines", {"admin_id": $admin_id}, root.accesstoken, function(text, json) {
            if (!page)
                return;
            if (json.code !== 1 || !json.data || !json.data.lines || json.data.lines.length < 1)
                return;
            page.lines = json.data.lines;
            var routing = Number(json.data.routing);
            page.lineIndex = routing >= 0 && routing < page.lines.length ? routing : 0;
        });
    }

    function startCascade() {
        generation += 1;
        openList = -1;
        lineListOpen = false;
        brandLetter = "";
        brandLetters = [];
        chosen = ["", "", "", "", "", ""];
        lists = [[], [], [], [], [], []];
        results = [];
        post("template_new/category", {"cate": "type", "keywords": "", "lang": root.data_lang}, function(json) {
            if (json.code === 1 && json.data && json.data.length > 0)
                page.setList(0, json.data);
        });
    }

    function choose(level, value) {
        generation += 1;
        openList = -1;
        setChosen(level, value);
        if (level === 5) {
            requestTemplate(chosen.join("-"));
            return;
        }
        post("template_new/category", {"cate": levels[level + 1], "keywords": keywords(level) + "-", "lang": root.data_lang},
             function(json, ok) {
            if (!page)
                return;
            if (!ok || json.code !== 1 || !json.data)
                return;
            if (json.data.length > 0 && String(json.data[0].val || "").length > 0) {
                page.clearBelow(level);
                page.setList(level + 1, json.data);
                if (level === 0) {
                    var letters = [];
                    for (var i = 0; i < json.data.length; ++i) {
                        var letter = String(json.data[i].val).charAt(0);
                        if (letters.indexOf(letter) < 0)
                            letters.push(letter);
                    }
                    page.brandLetters = letters;
                    page.brandLetter = "";
                }
            } else if (json.data.length === 0) {
                page.clearBelow(level);
                page.requestTemplate(page.keywords(level) + (level >= 3 ? "-" : ""));
            }
        });
    }

    function requestTemplate(words) {
        post("template_new/index", {"keywords": words, "lang": "zh"}, function(json, ok) {
            if (!page)
                return;
            if (!ok)
                return;
            page.results = [];
            if (json.code !== 1 || !json.data || !json.data.data || json.data.data.length < 1)
                return;
            var record = json.data.data[0];
            var names = {"zh": record.name1, "en": record.name2, "ko": record.name3};
            var code = encodeURIComponent(String(record.code));
            var stamp = new Date().getTime();
            page.results = [{
                "id": record.id,
                "name": String(names[root.data_lang] || ""),
                "thumbnail": root.routingurl + code + ".png?timestamp=" + stamp,
                "design": root.routingurl + code + ".pdb?timestamp=" + stamp,
                "area": String(record.area === undefined ? "" : record.area),
                "remarks": ""
            }];
        });
    }

    function openTemplate(row) {
        var chinese = root.data_lang === "zh";
        post("template_new/view", {"id": row.id}, function(json, ok) {
            if (!page)
                return;
            if (!ok) {
                messageBox.show(qsTr("Info") + trans.transString, qsTr("Network Error") + trans.transString);
                return;
            }
            if (json.code === 1) {
                mw.sendnewfiledata(row.design, row.name);
                databtn.show();
                databtn1.show();
                view.hide();
            } else {
                messageBox.show(qsTr("Info") + trans.transString,
                                chinese ? "今日已浏览次数已用完！" : "Today's views have been exhausted！");
            }
        });
    }

    function chooseLine(index) {
        lineListOpen = false;
        if (index < 0 || index >= lines.length)
            return;
        lineIndex = index;
        root.routingurl = String(lines[index].lineurl);
        startCascade();
    }

    function chooseDataLanguage(code) {
        root.data_lang = code;
        pageSettings.setValue("data_lang", code);
        startCascade();
    }

    function shownValue(level, value) {
        return level === 1 ? String(value).substring(2) : String(value);
    }

    // A click outside the boxes and lists closes the lists.
    MouseArea {
        anchors.fill: parent
        onClicked: {
            page.openList = -1;
            page.lineListOpen = false;
        }
    }

    Rectangle {
        id: header
        y: 10
        width: parent.width
        height: 70
        color: "#F2F2F2"

        Rectangle {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 40
            color: root.page_btn_color
        }
        Text {
            id: title
            x: 25
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Data Center") + trans.transString
            font.pixelSize: 20
        }
        Rectangle {
            id: lineBox
            objectName: "lineBox"
            anchors.left: title.right
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 220
            height: 40
            color: "white"
            border.color: "#C8C8C8"
            Text {
                objectName: "lineText"
                anchors.fill: parent
                anchors.leftMargin: 10
                verticalAlignment: Text.AlignVCenter
                text: page.lineIndex >= 0 && page.lineIndex < page.lines.length ? page.lines[page.lineIndex].linename : ""
                elide: Text.ElideRight
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    page.openList = -1;
                    page.lineListOpen = page.lines.length > 0 && !page.lineListOpen;
                }
            }
        }
        Row {
            objectName: "dataLanguageRow"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            visible: root.data_language_arr.length > 1
            Repeater {
                model: [["1", "zh", "中文"], ["2", "en", "English"], ["3", "ko", "한국어"]]
                CheckButton {
                    objectName: "dataLanguage_" + modelData[1]
                    text: modelData[2]
                    visible: root.data_language_arr.indexOf(modelData[0]) >= 0
                    checked: root.data_lang === modelData[1]
                    onClicked: page.chooseDataLanguage(modelData[1])
                }
            }
        }
    }

    Grid {
        id: choices
        x: 30
        y: 90
        columns: 3
        columnSpacing: 10
        rowSpacing: 6
        property real boxWidth: (page.width - 60 - 20) / 3

        Repeater {
            model: 12
            Item {
                // Rows: three labels, three boxes, three labels, three boxes.
                readonly property bool isLabel: Math.floor(index / 3) % 2 === 0
                readonly property int level: Math.floor(index / 6) * 3 + index % 3
                width: choices.boxWidth
                height: isLabel ? 24 : 50
                Text {
                    visible: parent.isLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(page.levelTitles[parent.level]) + trans.transString
                    font.pixelSize: 16
                }
                Rectangle {
                    objectName: parent.isLabel ? "" : "levelBox_" + parent.level
                    visible: !parent.isLabel
                    anchors.fill: parent
                    color: "#F2F2F2"
                    Text {
                        objectName: parent.objectName.length ? "levelText_" + parent.parent.level : ""
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 40
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        text: page.chosen[parent.parent.level].length
                              ? page.shownValue(parent.parent.level, page.chosen[parent.parent.level])
                              : qsTr("Select option...") + trans.transString
                    }
                    Image {
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        source: root.homeicon
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            var level = parent.parent.level;
                            page.lineListOpen = false;
                            if (page.lists[level].length > 0)
                                page.openList = page.openList === level ? -1 : level;
                        }
                    }
                }
            }
        }
    }

    // The open list of a level, under its box.
    Rectangle {
        id: levelList
        objectName: "levelList"
        visible: page.openList >= 0
        z: 10
        property int level: Math.max(page.openList, 0)
        x: choices.x + (level % 3) * (choices.boxWidth + 10)
        y: choices.y + (level < 3 ? 80 : 160)
        width: choices.boxWidth
        height: 350
        color: "#DADADA"

        MouseArea {
            anchors.fill: parent
        }
        Column {
            id: letterColumn
            visible: levelList.level === 1
            width: visible ? 50 : 0
            Repeater {
                model: page.brandLetters
                Rectangle {
                    objectName: "brandLetter_" + modelData
                    width: 50
                    height: 30
                    color: page.brandLetter === modelData ? root.page_btn_color : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        color: page.brandLetter === modelData ? "white" : "black"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.brandLetter = page.brandLetter === modelData ? "" : modelData
                    }
                }
            }
        }
        ListView {
            id: entryView
            anchors.left: letterColumn.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            clip: true
            model: {
                var entries = page.lists[levelList.level];
                if (levelList.level !== 1 || !page.brandLetter.length)
                    return entries;
                return entries.filter(function(entry) { return String(entry.val).charAt(0) === page.brandLetter; });
            }
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: Rectangle {
                objectName: "entry_" + levelList.level + "_" + index
                width: entryView.width
                height: 45
                readonly property bool current: page.chosen[levelList.level] === String(modelData.val)
                color: current ? root.page_btn_color : "transparent"
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    verticalAlignment: Text.AlignVCenter
                    text: page.shownValue(levelList.level, modelData.val)
                    color: parent.current ? "white" : "black"
                    elide: Text.ElideRight
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.choose(levelList.level, String(modelData.val))
                }
            }
        }
    }

    Rectangle {
        id: lineList
        objectName: "lineList"
        visible: page.lineListOpen
        z: 10
        x: lineBox.x
        y: header.y + header.height - 10
        width: lineBox.width
        height: page.lines.length * 40
        color: "#DADADA"
        Column {
            Repeater {
                model: page.lines
                Rectangle {
                    objectName: "lineEntry_" + index
                    width: lineList.width
                    height: 40
                    color: page.lineIndex === index ? root.page_btn_color : "transparent"
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.linename
                        color: page.lineIndex === index ? "white" : "black"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.chooseLine(index)
                    }
                }
            }
        }
    }

    // The result table.
    Column {
        id: resultTable
        x: 30
        y: choices.y + choices.height + 30
        width: page.width - 60
        readonly property var shares: [0.3, 0.4, 0.2, 0.1]
        Rectangle {
            width: parent.width
            height: 40
            color: "#9D9D9D"
            Row {
                anchors.fill: parent
                Repeater {
                    model: [QT_TR_NOOP("Thumbnail"), QT_TR_NOOP("Name"), QT_TR_NOOP("Area"), QT_TR_NOOP("Remarks Information")]
                    Text {
                        width: resultTable.width * resultTable.shares[index]
                        height: 40
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr(modelData) + trans.transString
                        color: "white"
                    }
                }
            }
        }
        ListView {
            width: parent.width
            height: 270 - 40
            clip: true
            model: page.results
            delegate: Rectangle {
                objectName: "resultRow_" + index
                width: resultTable.width
                height: 240
                border.color: "#E6E6E6"
                Row {
                    anchors.fill: parent
                    Item {
                        width: resultTable.width * 0.3
                        height: 240
                        Image {
                            objectName: "resultThumbnail"
                            anchors.centerIn: parent
                            width: 230
                            height: 230
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            sourceSize: Qt.size(230, 230)
                            source: Ajax.thumbnailSource(modelData.thumbnail)
                        }
                    }
                    Text {
                        objectName: "resultName"
                        width: resultTable.width * 0.4
                        height: 240
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.name
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "resultArea"
                        width: resultTable.width * 0.2
                        height: 240
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.area
                    }
                    Text {
                        width: resultTable.width * 0.1
                        height: 240
                        text: modelData.remarks
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onDoubleClicked: page.openTemplate(modelData)
                }
            }
        }
    }

    Component.onCompleted: {
        requestLines();
        startCascade();
    }
}
