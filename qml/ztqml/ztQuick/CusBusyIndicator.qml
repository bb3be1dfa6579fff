import QtQuick 2.15

// Six dots on a circle, turning while running.
Item {
    id: indicator
    property int radius: 5
    property int count: 6
    property color color: CusConfig.themeColor
    property bool running: false

    visible: running
    implicitWidth: radius * 8
    implicitHeight: radius * 8

    Item {
        id: ring
        anchors.fill: parent
        Repeater {
            model: indicator.count
            Rectangle {
                width: indicator.radius * 2
                height: width
                radius: indicator.radius
                color: indicator.color
                opacity: 0.3 + 0.7 * index / indicator.count
                x: ring.width / 2 - indicator.radius + Math.cos(2 * Math.PI * index / indicator.count) * (ring.width / 2 - indicator.radius)
                y: ring.height / 2 - indicator.radius + Math.sin(2 * Math.PI * index / indicator.count) * (ring.height / 2 - indicator.radius)
            }
        }
        RotationAnimation on rotation {
            running: indicator.running
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
        }
    }
}
