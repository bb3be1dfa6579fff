import QtQuick 2.15
import QtQuick.Controls 2.15

// A check image of 15 x 15 and a 16-pixel text; a ButtonGroup keeps one checked.
AbstractButton {
    id: button
    property color textColor: CusConfig.textColor
    checkable: true
    implicitWidth: row.implicitWidth
    implicitHeight: 24

    Row {
        id: row
        spacing: 4
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            width: 15
            height: 15
            radius: 3
            anchors.verticalCenter: parent.verticalCenter
            border.width: 1
            border.color: button.checked ? CusConfig.themeColor : CusConfig.borderColor
            color: button.checked ? CusConfig.themeColor : "#FFFFFF"
            Text {
                anchors.centerIn: parent
                text: "\u2713"
                color: "#FFFFFF"
                font.pixelSize: 12
                visible: button.checked
            }
        }
        Text {
            text: button.text
            color: button.textColor
            font.pixelSize: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
