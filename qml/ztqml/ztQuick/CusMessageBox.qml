import QtQuick 2.15
import QtQuick.Controls 2.15

// A modal box laid over the page: a title, a text and "OK", or "Yes" and
// "No"; the answer calls the function given to show().
Rectangle {
    id: box
    objectName: "messageBox"
    visible: false
    color: Qt.rgba(0, 0, 0, 0.3)
    z: 1000

    property string title: ""
    property string text: ""
    property bool question: false
    property var onYes: null
    property var onNo: null

    function show(title, text, yes) {
        box.title = title;
        box.text = text;
        box.question = false;
        box.onYes = yes || null;
        box.onNo = null;
        box.visible = true;
    }

    function ask(title, text, yes, no) {
        show(title, text, yes);
        box.question = true;
        box.onNo = no || null;
    }

    function answer(yes) {
        box.visible = false;
        var call = yes ? box.onYes : box.onNo;
        box.onYes = null;
        box.onNo = null;
        if (call)
            call();
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: 380
        height: 190
        radius: 6
        color: "white"
        border.color: CusConfig.borderColor

        Text {
            objectName: "messageTitle"
            x: 20
            y: 16
            text: box.title
            font.pixelSize: 18
            font.bold: true
            color: CusConfig.textColor
        }
        Text {
            objectName: "messageText"
            x: 20
            y: 56
            width: parent.width - 40
            text: box.text
            wrapMode: Text.Wrap
            font.pixelSize: 16
            color: CusConfig.textColor
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 10
            CusButton_Blue {
                objectName: box.question ? "messageYes" : "messageOk"
                width: 90
                height: 36
                text: box.question ? qsTr("Yes") + trans.transString : qsTr("OK") + trans.transString
                onClicked: box.answer(true)
            }
            CusButton_Blue {
                objectName: "messageNo"
                visible: box.question
                width: 90
                height: 36
                text: qsTr("No") + trans.transString
                onClicked: box.answer(false)
            }
        }
    }
}
