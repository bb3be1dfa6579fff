import QtQuick 2.15

// An image that keeps its aspect and loads off the GUI thread.
Image {
    fillMode: Image.PreserveAspectFit
    asynchronous: true
    cache: true
    smooth: true
}
