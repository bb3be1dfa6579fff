import QtQuick 2.15
import QtQuick.Controls 2.15

// A flat button showing an image, with its tool tip on hover.
Button {
    id: button
    property url imageSource
    property string tipText
    flat: true
    hoverEnabled: true
    ToolTip.visible: hovered && tipText.length > 0
    ToolTip.text: tipText
    contentItem: Image {
        source: button.imageSource
        fillMode: Image.PreserveAspectFit
        opacity: button.enabled ? 1.0 : 0.4
    }
    background: Rectangle {
        radius: CusConfig.radius
        color: button.down ? Qt.darker(CusConfig.backgroundColor, 1.15) : button.hovered ? Qt.darker(CusConfig.backgroundColor, 1.05) : "transparent"
    }
}
