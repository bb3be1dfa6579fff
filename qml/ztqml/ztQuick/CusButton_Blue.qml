import QtQuick 2.15
import QtQuick.Controls 2.15

Button {
    id: button
    property color color: CusConfig.themeColor
    property color textColor: "#FFFFFF"
    property int fontSize: CusConfig.fontSize

    contentItem: Text {
        text: button.text
        color: button.textColor
        font.pixelSize: button.fontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: CusConfig.radius
        color: button.down ? Qt.darker(button.color, 1.2) : button.hovered ? Qt.lighter(button.color, 1.1) : button.color
    }
}
