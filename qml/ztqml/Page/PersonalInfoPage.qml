import QtQuick 2.15
import "../ztQuick"
import "../ajax.js" as Ajax

// Remaining cutting area, membership end and account, with a password change.
Item {
    id: page
    objectName: "personalInfoPage"

    property string area: "0.00"
    property string deadline: qsTr("None")
    property string account: ""
    property string mobile: ""

    function load() {
        Ajax.post("user/index", "", root.storedToken(), function(text, json) {
            if (!page)
                return;
            if (json.code !== 1 || !json.data || !json.data.userinfo)
                return;
            var info = json.data.userinfo;
            page.area = String(info.area === undefined ? "0.00" : info.area);
            page.deadline = info.vip_expired ? Ajax.getLocalTime(Number(info.vip_expired)) : qsTr("None");
            page.account = String(info.username || "");
            page.mobile = String(info.mobile || "");
        });
    }

    function changePassword() {
        var old = oldField.text, fresh = newField.text, again = againField.text;
        if (!old.length || !fresh.length || !again.length) {
            messageBox.show(qsTr("Info") + trans.transString, qsTr("The input cannot be empty!") + trans.transString);
            return;
        }
        if (fresh !== again) {
            messageBox.show(qsTr("Info") + trans.transString, qsTr("Two input password is inconsistent!") + trans.transString);
            return;
        }
        var body = Ajax.form([["oldpassword", old], ["newpassword", fresh], ["renewpassword", again]]);
        Ajax.post("user/changepwd", body, root.storedToken(), function(text, json) {
            if (!page)
                return;
            if (json.code === 1) {
                passwordWindow.visible = false;
                // Closing the main window runs its own checks, as a normal exit does.
                messageBox.show(qsTr("Info") + trans.transString, "密码修改成功,请重新登录~", function() { mw.close(); });
            } else {
                messageBox.show(qsTr("Info") + trans.transString, String(json.msg || qsTr("Network Error")));
            }
        }, function() {
            if (!page)
                return;
            messageBox.show(qsTr("Info") + trans.transString, qsTr("Network Error") + trans.transString);
        });
    }

    Rectangle {
        id: header
        y: 10
        width: parent.width
        height: 70
        color: "#F2F2F2"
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
            text: qsTr("Personal Information") + trans.transString
            font.pixelSize: 20
        }
    }

    Column {
        x: 30
        anchors.top: header.bottom
        anchors.topMargin: 30
        spacing: 18
        Row {
            spacing: 10
            Text { text: qsTr("Current available area (m2)") + trans.transString; font.pixelSize: 18 }
            Text { objectName: "areaText"; text: page.area; color: "red"; font.pixelSize: 18 }
        }
        Row {
            spacing: 10
            Text { text: qsTr("Deadline for Membership") + trans.transString; font.pixelSize: 18 }
            Text { objectName: "deadlineText"; text: page.deadline; font.pixelSize: 18 }
        }
        Text { text: qsTr("Account Information") + trans.transString; font.pixelSize: 20; font.bold: true }
        Row {
            spacing: 10
            Text { text: qsTr("Account") + trans.transString; font.pixelSize: 18 }
            Text { objectName: "accountText"; text: page.account; font.pixelSize: 18 }
        }
        Row {
            spacing: 10
            Text { text: qsTr("Mobile") + trans.transString; font.pixelSize: 18 }
            Text { objectName: "mobileText"; text: page.mobile; font.pixelSize: 18 }
        }
        CusButton_Blue {
            objectName: "changePasswordButton"
            width: 180
            height: 40
            color: root.page_btn_color
            text: qsTr("Change Password") + trans.transString
            onClicked: passwordWindow.visible = true
        }
    }

    // The password window, laid over the page.
    Rectangle {
        id: passwordWindow
        objectName: "passwordWindow"
        visible: false
        z: 100
        anchors.centerIn: parent
        width: 500
        height: 350
        color: "white"
        border.color: "#C8C8C8"

        MouseArea {
            anchors.fill: parent
        }
        Rectangle {
            width: parent.width
            height: 44
            color: root.page_btn_color
            Text {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Change Password") + trans.transString
                color: "white"
                font.pixelSize: 18
            }
        }
        Grid {
            x: 30
            y: 70
            columns: 2
            rowSpacing: 16
            columnSpacing: 10
            verticalItemAlignment: Grid.AlignVCenter
            Text { text: qsTr("Old password:") + trans.transString; font.pixelSize: 16 }
            CusTextField {
                id: oldField
                objectName: "oldPasswordField"
                width: 300
                height: 40
                echoMode: TextInput.Password
                placeholderText: qsTr("Please enter your old password!") + trans.transString
            }
            Text { text: qsTr("New password:") + trans.transString; font.pixelSize: 16 }
            CusTextField {
                id: newField
                objectName: "newPasswordField"
                width: 300
                height: 40
                echoMode: TextInput.Password
                placeholderText: qsTr("Please enter the new password!") + trans.transString
            }
            Text { text: qsTr("Enter again:") + trans.transString; font.pixelSize: 16 }
            CusTextField {
                id: againField
                objectName: "renewPasswordField"
                width: 300
                height: 40
                echoMode: TextInput.Password
                placeholderText: qsTr("Please enter the new password!") + trans.transString
            }
        }
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            CusButton_Blue {
                objectName: "sureButton"
                width: 120
                height: 40
                text: qsTr("Sure") + trans.transString
                onClicked: page.changePassword()
            }
            CusButton_Blue {
                objectName: "cancelButton"
                width: 120
                height: 40
                color: "#9E9E9E"
                text: qsTr("Cancel") + trans.transString
                onClicked: {
                    oldField.text = "";
                    newField.text = "";
                    againField.text = "";
                    passwordWindow.visible = false;
                }
            }
        }
    }

    Component.onCompleted: load()
}
