pragma Singleton
import QtQuick 2.15

// Theme colours and sizes shared by the kit.
QtObject {
    property color themeColor: "#597EF7"
    property color textColor: "#333333"
    property color placeholderColor: "#9E9E9E"
    property color borderColor: "#C8C8C8"
    property color backgroundColor: "#FFFFFF"
    property int fontSize: 16
    property int radius: 4
}
