import QtQuick 2.15
import "../../ztQuick"

// Title, search field, "搜索" and "清空" of the staff lists.
Item {
    id: header
    height: 60

    property string title: ""
    property alias searchText: searchField.text
    property alias actions: actionRow.data
    signal search()

    Text {
        id: titleText
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font.pixelSize: 20
        font.bold: true
    }
    Row {
        id: actionRow
        objectName: "actionRow"
        anchors.left: titleText.right
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        CusTextField {
            id: searchField
            objectName: "staffSearchField"
            width: 200
            height: 40
            placeholderText: "搜索"
        }
        CusButton_Blue {
            objectName: "staffSearchButton"
            width: 80
            height: 40
            text: "搜索"
            onClicked: {
                if (!searchField.text.length)
                    messageBox.show("提示", "搜索不能为空~");
                else
                    header.search();
            }
        }
        CusButton_Blue {
            objectName: "staffClearButton"
            width: 80
            height: 40
            color: "#9E9E9E"
            text: "清空"
            onClicked: {
                searchField.text = "";
                header.search();
            }
        }
    }
}
