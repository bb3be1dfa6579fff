import QtQuick 2.15
import "../ztQuick"

// Header of the record pages: accent bar, title, search field and "Search".
Rectangle {
    id: header
    height: 70
    color: "#F2F2F2"

    property string title: ""
    property alias searchText: searchField.text
    signal search(string words)

    Rectangle {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 5
        height: 40
        color: root.page_btn_color
    }
    Text {
        x: 25
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font.pixelSize: 20
    }
    CusTextField {
        id: searchField
        objectName: "searchField"
        anchors.right: searchButton.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 320
        height: 40
        placeholderText: qsTr("Please enter the information you are looking for") + trans.transString
    }
    CusButton_Blue {
        id: searchButton
        objectName: "searchButton"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 100
        height: 40
        color: root.page_btn_color
        text: qsTr("Search") + trans.transString
        onClicked: {
            if (!searchField.text.length)
                messageBox.show(qsTr("Info") + trans.transString, qsTr("Keywords cannot be empty!") + trans.transString);
            else
                header.search(searchField.text);
        }
    }
}
