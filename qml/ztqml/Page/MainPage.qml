import QtQuick 2.15
import QtQuick.Controls 2.15
import "../ztQuick"

// The front end after log-in: title bar, side menu and content area.
Rectangle {
    id: mainPage
    objectName: "mainPage"
    color: root.globalcolor

    // The pages of the side menu, by entry; each is created anew when chosen.
    property var menuEntries: [
        {"title": QT_TR_NOOP("Data Center"), "page": "DataCenterPage.qml"},
        {"title": QT_TR_NOOP("Saved Versions"), "page": "SavedVersionsPage.qml"},
        {"title": QT_TR_NOOP("Crop Records"), "page": "CropRecordsPage.qml"},
        {"title": QT_TR_NOOP("Personal Information"), "page": "PersonalInfoPage.qml"}
    ]
    property int currentEntry: 0
    property bool userMenuShown: true
    // The back office's menu: title, menu right ("" always shown), page and its settings.
    property var staffEntries: [
        {"title": "客户图档", "right": "khtd", "page": "Staff/CustomerPage.qml", "props": {}},
        {"title": "图档设计", "right": "tdsj", "page": "Staff/TemplateListPage.qml", "props": {"kind": "design"}},
        {"title": "图档测试", "right": "tdcs", "page": "Staff/TemplateListPage.qml", "props": {"kind": "test"}},
        {"title": "图档分享", "right": "tdfx", "page": "Staff/TemplateListPage.qml", "props": {"kind": "share"}},
        {"title": "图档分享", "right": "", "page": "Staff/TemplateListPage.qml", "props": {"kind": "share"}},
        {"title": "特权分享", "right": "tqfx", "page": "Staff/TemplateListPage.qml", "props": {"kind": "special"}},
        {"title": "图档审核", "right": "tdsh", "page": "Staff/TemplateListPage.qml", "props": {"kind": "audit"}}
    ]
    property int currentStaffEntry: 0

    function showEntry(index) {
        currentEntry = index;
        content.setSource("");
        content.setSource(menuEntries[index].page);
    }

    function showStaffEntry(index) {
        currentStaffEntry = index;
        content.setSource("");
        content.setSource(staffEntries[index].page, staffEntries[index].props);
    }

    function showEditor() {
        mw.show();
        view.hide();
        databtn1.show();
        databtn.show();
    }

    Image {
        anchors.fill: parent
        source: "qrc:/ztimages/flower.jpg"
        fillMode: Image.Stretch
        opacity: 0.1
    }

    Rectangle {
        id: titleBar
        objectName: "titleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60
        color: root.page_menu_color

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Specialized Vehicle Data") + trans.transString
            color: "white"
            font.pixelSize: 28
            font.bold: true
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            // Back office only: the staff menu in place of the end-user menu.
            CusTextButton {
                objectName: "manageButton"
                width: 120
                height: 40
                visible: $usertype === 2
                text: qsTr("Manage") + trans.transString
                selected: !mainPage.userMenuShown
                selectedColor: root.page_btn_color
                normalColor: "#dddddd"
                normalTextColor: "black"
                onClicked: {
                    mainPage.userMenuShown = false;
                    mainPage.showStaffEntry(0);
                }
            }
            CusTextButton {
                objectName: "dataCenterButton"
                width: 120
                height: 40
                text: qsTr("Data Center") + trans.transString
                selected: mainPage.userMenuShown
                selectedColor: root.page_btn_color
                normalColor: "#dddddd"
                normalTextColor: "black"
                onClicked: {
                    mainPage.userMenuShown = true;
                    mainPage.showEntry(0);
                }
            }
            CusTextButton {
                objectName: "designCenterButton"
                width: 120
                height: 40
                text: qsTr("Design center") + trans.transString
                normalColor: "white"
                normalTextColor: "black"
                onClicked: mainPage.showEditor()
            }
            CusTextButton {
                objectName: "tutorialButton"
                width: 120
                height: 40
                visible: root.video_show === 1
                text: qsTr("Tutorial") + trans.transString
                normalColor: "white"
                normalTextColor: "black"
                onClicked: mw.openVideo()
            }
        }
    }

    Rectangle {
        id: sideMenu
        objectName: "sideMenu"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 220
        color: root.page_siderbar_color

        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: "#e5e5e5"
        }
        Column {
            objectName: "userMenu"
            visible: mainPage.userMenuShown
            anchors.top: parent.top
            anchors.topMargin: 1
            anchors.left: parent.left
            anchors.right: parent.right
            Repeater {
                model: mainPage.menuEntries
                CusTextButton {
                    objectName: "menu_" + index
                    width: 220
                    height: 50
                    text: qsTr(modelData.title) + trans.transString
                    selected: mainPage.currentEntry === index
                    selectedColor: Qt.rgba(0, 0, 0, 0)
                    background: Rectangle {
                        color: root.page_btn_color
                        opacity: mainPage.currentEntry === index ? 0.8 : 0
                    }
                    onClicked: mainPage.showEntry(index)
                }
            }
        }
        Column {
            objectName: "staffMenu"
            visible: !mainPage.userMenuShown
            anchors.top: parent.top
            anchors.topMargin: 1
            anchors.left: parent.left
            anchors.right: parent.right
            Repeater {
                model: mainPage.staffEntries
                CusTextButton {
                    objectName: "staffMenu_" + index
                    width: 220
                    height: 50
                    visible: !modelData.right.length || root.menu_ids_arr.indexOf(modelData.right) >= 0
                    text: modelData.title
                    selected: mainPage.currentStaffEntry === index
                    selectedColor: Qt.rgba(0, 0, 0, 0)
                    background: Rectangle {
                        color: root.page_btn_color
                        opacity: mainPage.currentStaffEntry === index ? 0.8 : 0
                    }
                    onClicked: mainPage.showStaffEntry(index)
                }
            }
        }
        Rectangle {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: 1
            color: "black"
        }
    }

    Loader {
        id: content
        objectName: "content"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: sideMenu.right
        anchors.leftMargin: 10
        anchors.right: parent.right
    }

    // The pages' message boxes, above everything.
    CusMessageBox {
        id: messageBox
        anchors.fill: parent
    }

    Component.onCompleted: showEntry(0)
}
