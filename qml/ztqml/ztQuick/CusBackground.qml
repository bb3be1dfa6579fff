import QtQuick 2.15

// Page background: a plain colour with an optional image over it.
Rectangle {
    property url imageSource
    color: CusConfig.backgroundColor
    Image {
        anchors.fill: parent
        source: parent.imageSource
        fillMode: Image.PreserveAspectCrop
        visible: source != ""
    }
}
