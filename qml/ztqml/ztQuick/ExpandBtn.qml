import QtQuick 2.15

// A section header that opens and closes the section below it.
Rectangle {
    id: button
    property string text
    property bool expanded: false
    signal toggled(bool expanded)
    height: 40
    color: mouse.containsMouse ? Qt.darker(CusConfig.backgroundColor, 1.05) : CusConfig.backgroundColor

    BasicText {
        anchors { left: parent.left; leftMargin: 10; right: arrow.left; verticalCenter: parent.verticalCenter }
        text: button.text
    }
    BasicText {
        id: arrow
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        text: button.expanded ? "\u25B2" : "\u25BC"
        font.pixelSize: 10
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: { button.expanded = !button.expanded; button.toggled(button.expanded) }
    }
}
