import QtQuick 2.15

Text {
    color: CusConfig.textColor
    font.pixelSize: CusConfig.fontSize
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
