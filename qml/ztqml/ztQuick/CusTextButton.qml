import QtQuick 2.15
import QtQuick.Controls 2.15

// A flat text button with a selected state.
Button {
    id: button
    property bool selected: false
    property color selectedColor: CusConfig.themeColor
    property color normalColor: "transparent"
    property color selectedTextColor: "#FFFFFF"
    property color normalTextColor: CusConfig.textColor
    property int fontSize: CusConfig.fontSize

    contentItem: Text {
        text: button.text
        color: button.selected ? button.selectedTextColor : button.normalTextColor
        font.pixelSize: button.fontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        color: button.selected ? button.selectedColor : button.normalColor
    }
}
