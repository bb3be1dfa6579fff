import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.settings 1.0
import "../ztQuick"
import "../ajax.js" as Ajax

// First page: loads the administrator parameters, offers updates and the
// interface languages, and logs the user in.
Rectangle {
    id: page
    objectName: "loginPage"
    color: "#2D2D2D"

    signal loggedIn()

    property int admin_id: $admin_id
    property string lang: ""
    property string requestCode: makeRequestCode()
    property string view_version: ""
    property string updateUrl: ""
    property bool ready: false

    // number, code, name given to trans, button text
    readonly property var languages: [
        [1, "zh_cn", "简体中文", "中文"],
        [2, "en", "English", "English"],
        [3, "ru", "Russian", "Русский"],
        [4, "ar", "Arabic", "العربية"],
        [5, "ko", "Korean", "한국어"],
        [6, "ger", "German", "Deutsch"],
        [7, "kaz", "Kazakh", "Қазақстан"],
        [8, "tu", "Turkish", "Türkçe"],
        [9, "ita", "Italian", "Italiano"],
        [10, "spa", "Spanish", "Spagnolo"]
    ]
    readonly property var dataLanguages: ({"1": "zh", "2": "en", "3": "ko"})

    // Account data only: the password is never stored and the token lives
    // in the keyring (tokenStore), not in this file.
    Settings {
        id: pageSettings
    }

    function makeRequestCode() {
        var digits = "0123456789abcdef";
        var code = "";
        for (var i = 0; i < 32; ++i) {
            if (i === 12)
                code += "4";
            else if (i === 16)
                code += "89ab".charAt(Math.floor(Math.random() * 4));
            else
                code += digits.charAt(Math.floor(Math.random() * 16));
        }
        return code;
    }

    // Scheme and host of $api: the text before its third "/", without a query.
    function baseAddress() {
        var api = String($api);
        var query = api.indexOf("?");
        if (query >= 0)
            api = api.substring(0, query);
        var slashes = 0;
        for (var i = 0; i < api.length; ++i) {
            if (api.charAt(i) === "/" && ++slashes === 3)
                return api.substring(0, i);
        }
        return api;
    }

    function languageByCode(code) {
        for (var i = 0; i < languages.length; ++i)
            if (languages[i][1] === code)
                return languages[i];
        return null;
    }

    function languageByNumber(number) {
        for (var i = 0; i < languages.length; ++i)
            if (String(languages[i][0]) === String(number).trim())
                return languages[i];
        return null;
    }

    function applyLanguage(code) {
        var entry = languageByCode(code);
        if (!entry)
            return;
        trans.setCurrentLang(entry[2]);
        mw.changeLanguage(entry[1]);
    }

    function chooseLanguage(code) {
        lang = code;
        pageSettings.setValue("lang", code);
        applyLanguage(code);
    }

    function postForm(address, body, done) {
        var xhr = new XMLHttpRequest();
        xhr.onreadystatechange = function() {
            if (xhr.readyState !== XMLHttpRequest.DONE)
                return;
            var json = {};
            try {
                json = JSON.parse(xhr.responseText);
            } catch (e) {
                json = {};
            }
            done(xhr.status, json === null || typeof json !== "object" ? {} : json);
        };
        xhr.open("POST", address);
        xhr.setRequestHeader("Content-type", "application/x-www-form-urlencoded");
        xhr.send(body);
    }

    function checkUpdate() {
        postForm(baseAddress() + "/api/common/checkUpdate",
                 Ajax.form([["_id", admin_id], ["_version", $appVersion]]),
                 function(status, json) {
                     // Only a web address goes to the browser, never a local file or program.
                     if (status === 200 && json.code === 1 && /^https?:\/\//i.test(String(json.url || ""))) {
                         updateUrl = String(json.url);
                         updateDialog.open();
                     }
                 });
    }

    function loadAdminParams() {
        postForm(baseAddress() + "/api/common/getAdminParams", Ajax.form([["admin_id", admin_id]]),
                 function(status, json) {
                     if (status !== 200 || json.code !== 1)
                         return;
                     applyAdminParams(json.data || {});
                 });
    }

    function applyAdminParams(data) {
        var colours = ["login_btn_color", "page_btn_color", "page_menu_color", "page_siderbar_color",
                       "delete_bn_color", "share_btn_color", "cancelshare_btn_color"];
        root.globalcolor = data.globalcolor ? data.globalcolor : "#FFF";
        for (var i = 0; i < colours.length; ++i)
            root[colours[i]] = data[colours[i]] ? data[colours[i]] : "#597EF7";
        root.homeicon = data.homeicon ? root.imageHost() + data.homeicon : "qrc:/images/nowselect.png";
        root.video_show = data.video_auth ? Number(data.video_auth) : 0;
        root.language = data.language !== undefined ? String(data.language) : "";
        root.data_language = data.data_language !== undefined ? String(data.data_language) : "";
        root.language_arr = root.language.length ? root.language.split(",") : [];
        root.data_language_arr = root.data_language.length ? root.data_language.split(",") : [];
        view_version = data.view_version ? String(data.view_version) : "";

        var routing = Number(data.routing);
        if (data.routing !== undefined && routing >= 0 && routing <= 3 && Math.floor(routing) === routing)
            root.routingurl = root.routingServer(routing);

        var storedData = String(pageSettings.value("data_lang", ""));
        var offeredData = root.data_language_arr;
        var dataLang = storedData;
        if (storedData.length && offeredData.length === 1)
            dataLang = dataLanguages[String(offeredData[0]).trim()] || storedData;
        else if (!storedData.length && offeredData.length > 0)
            dataLang = dataLanguages[String(offeredData[0]).trim()] || "";
        if (dataLang.length) {
            root.data_lang = dataLang;
            pageSettings.setValue("data_lang", dataLang);
        }

        var offered = root.language_arr;
        if (offered.length > 1) {
            var stored = String(pageSettings.value("lang", ""));
            if (languageByCode(stored)) {
                lang = stored;
                applyLanguage(stored);
            } else {
                var first = languageByNumber(offered[0]);
                if (first)
                    chooseLanguage(first[1]);
            }
        } else if (offered.length === 1) {
            var only = languageByNumber(offered[0]);
            if (only)
                chooseLanguage(only[1]);
        }
        ready = true;
    }

    function macFields() {
        var mac = String($mac).split(";");
        return [["mac_id", mac[0]], ["mac_list", mac.length > 1 ? mac[1] : ""]];
    }

    function showRefusal(json) {
        busy.running = false;
        errorText.text = json.msg !== undefined ? String(json.msg) : "";
        errorText.visible = true;
    }

    // Both log-ins end here: the main window is told once the account and
    // token are in place.
    function finishLogIn() {
        passwordField.text = "";
        mw.afterLogin();
        busy.running = false;
        page.loggedIn();
    }

    function logIn() {
        errorText.visible = false;
        busy.running = true;
        if ($usertype === 2) {
            logInStaff();
            return;
        }
        var account = accountField.text;
        var password = passwordField.text;
        if (!account.length || !password.length) {
            busy.running = false;
            errorText.text = qsTr("User name or password input error!") + trans.transString;
            errorText.visible = true;
            return;
        }
        Ajax.post("user/getTimeStamp", "", "", function(stamp) {
            var verifyCode = requestCode + String(stamp).trim();
            var body = Ajax.form([["account", account], ["password", password]].concat(macFields(), [
                                  ["admin_id", admin_id], ["verify_code", verifyCode],
                                  ["version", $appVersion], ["lang", lang === "zh_cn" ? "zh-cn" : "en"]]));
            Ajax.post("user/loginNewNNNN", body, "", function(text, json) {
                if (json.code !== 1)
                    return showRefusal(json);
                var info = (json.data && json.data.userinfo) ? json.data.userinfo : {};
                pageSettings.setValue("id", info.id !== undefined ? String(info.id) : "");
                pageSettings.setValue("mobile", account);
                pageSettings.setValue("lang", lang);
                tokenStore.store(String(info.token || ""));
                root.accesstoken = String(info.token || "");
                finishLogIn();
            });
        });
    }

    // Back office: the back end itself refuses empty fields.
    function logInStaff() {
        var account = accountField.text;
        var body = Ajax.form([["account", account], ["password", passwordField.text]].concat(macFields()));
        Ajax.post("user/loginNewN", body, "", function(text, json) {
            if (json.code !== 1)
                return showRefusal(json);
            var info = (json.data && json.data.userinfo) ? json.data.userinfo : {};
            pageSettings.setValue("_id", info.id !== undefined ? String(info.id) : "");
            pageSettings.setValue("_mobile", account);
            pageSettings.setValue("lang", lang);
            tokenStore.storeStaff(String(info.token || ""));
            root.accesstoken = String(info.token || "");
            var menuIds = info.menu_ids !== undefined && info.menu_ids !== null ? String(info.menu_ids) : "";
            root.menu_ids_arr = menuIds.length ? menuIds.split(",") : [];
            finishLogIn();
        });
    }

    Text {
        id: loadingText
        objectName: "loadingText"
        anchors.centerIn: parent
        visible: !page.ready
        text: qsTr("LOADING...") + trans.transString
        color: "#7C7C7C"
        font.pointSize: 12
        font.bold: true
    }

    Image {
        anchors.fill: parent
        source: $backPath
        fillMode: Image.Stretch
        visible: page.ready
    }

    Rectangle {
        id: form
        objectName: "loginForm"
        visible: page.ready
        width: 400
        height: 500
        radius: 8
        color: "#FFFFFF"
        y: page.height * 0.2
        x: page.width - page.width * 0.092 - width

        Column {
            anchors.top: parent.top
            anchors.topMargin: 60
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20

            CusTextField {
                id: accountField
                objectName: "accountField"
                width: 300
                height: 40
                fontSize: 18
                placeholderText: qsTr("Account Number") + trans.transString
                text: String(pageSettings.value($usertype === 2 ? "_mobile" : "mobile", ""))
            }
            CusTextField {
                id: passwordField
                objectName: "passwordField"
                width: 300
                height: 40
                fontSize: 18
                placeholderText: qsTr("Password") + trans.transString
                echoMode: TextInput.Password
                onAccepted: page.logIn()
            }
            CusButton_Blue {
                id: loginButton
                objectName: "loginButton"
                width: 300
                height: 40
                color: root.login_btn_color
                text: qsTr("Confirm Login") + trans.transString
                onClicked: page.logIn()
            }
            Item {
                width: 300
                height: 40
                Text {
                    id: errorText
                    objectName: "errorText"
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    visible: false
                    color: "red"
                    font.pixelSize: 16
                }
                CusBusyIndicator {
                    id: busy
                    objectName: "busyIndicator"
                    anchors.centerIn: parent
                    radius: 5
                    count: 6
                    color: root.login_btn_color
                }
            }
            ButtonGroup {
                id: languageGroup
            }
            Row {
                id: languageRow
                objectName: "languageRow"
                width: 350
                visible: root.language_arr.length > 1
                spacing: root.language_arr.length > 1 ? (350 - 80 * root.language_arr.length) / (root.language_arr.length - 1) : 0
                Repeater {
                    model: page.languages
                    CheckButton {
                        objectName: "language_" + modelData[1]
                        width: 80
                        text: modelData[3]
                        ButtonGroup.group: languageGroup
                        visible: root.language_arr.map(function(n) { return String(n).trim(); }).indexOf(String(modelData[0])) >= 0
                        checked: page.lang === modelData[1]
                        onClicked: page.chooseLanguage(modelData[1])
                    }
                }
            }
        }

        Text {
            objectName: "versionText"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#7C7C7C"
            font.pixelSize: 14
            text: qsTr("Version: ") + trans.transString + (page.view_version.length ? page.view_version : $appVersion)
        }
    }

    Dialog {
        id: updateDialog
        objectName: "updateDialog"
        title: qsTr("update") + trans.transString
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.Yes | Dialog.No
        Label {
            text: qsTr("A new version of software has been found,Do you want to update it?") + trans.transString
        }
        onAccepted: Qt.openUrlExternally(page.updateUrl)
    }

    Timer {
        interval: 100
        running: true
        onTriggered: {
            if ($usertype === 1)
                page.checkUpdate();
            page.loadAdminParams();
        }
    }
}
