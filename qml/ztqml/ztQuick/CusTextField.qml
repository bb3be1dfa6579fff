import QtQuick 2.15
import QtQuick.Controls 2.15

TextField {
    id: field
    property color textColor: CusConfig.textColor
    property color borderColor: CusConfig.borderColor
    property int fontSize: CusConfig.fontSize

    color: textColor
    font.pixelSize: fontSize
    placeholderTextColor: CusConfig.placeholderColor
    selectByMouse: true
    leftPadding: 10
    background: Rectangle {
        radius: CusConfig.radius
        color: CusConfig.backgroundColor
        border.width: 1
        border.color: field.activeFocus ? CusConfig.themeColor : field.borderColor
    }
}
