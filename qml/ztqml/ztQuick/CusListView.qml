import QtQuick 2.15
import QtQuick.Controls 2.15

// A list with section headers taken from the model's "section" role.
ListView {
    id: list
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    section.property: "section"
    section.criteria: ViewSection.FullString
    section.delegate: Rectangle {
        width: list.width
        height: 32
        color: CusConfig.backgroundColor
        BasicText {
            anchors.fill: parent
            anchors.leftMargin: 10
            text: section
            font.bold: true
        }
    }
}
