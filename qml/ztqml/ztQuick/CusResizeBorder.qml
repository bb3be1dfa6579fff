import QtQuick 2.15
import QtQuick.Window 2.15

// Edges a frameless window is resized by; hidden where the system frames the window.
Item {
    id: border
    property Window target: null
    property int thickness: 6
    anchors.fill: parent
    visible: target !== null && (target.flags & Qt.FramelessWindowHint) && Qt.platform.os !== "windows"

    MouseArea {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: border.thickness
        cursorShape: Qt.SizeHorCursor
        onPressed: if (border.target) border.target.startSystemResize(Qt.RightEdge)
    }
    MouseArea {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: border.thickness
        cursorShape: Qt.SizeVerCursor
        onPressed: if (border.target) border.target.startSystemResize(Qt.BottomEdge)
    }
    MouseArea {
        anchors { right: parent.right; bottom: parent.bottom }
        width: border.thickness * 2
        height: border.thickness * 2
        cursorShape: Qt.SizeFDiagCursor
        onPressed: if (border.target) border.target.startSystemResize(Qt.RightEdge | Qt.BottomEdge)
    }
}
