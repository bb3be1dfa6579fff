import QtQuick 2.15
import Qt.labs.settings 1.0
import "Page"

// Root of the front end: the shared state of the pages and the log-in page;
// the main page is laid over it after the first log-in.
Rectangle {
    id: root
    objectName: "root"
    width: 1350
    height: 750
    color: globalcolor

    property string accesstoken: ""
    property string routingurl: routingServer(-1)
    property var menu_ids_arr: []
    property int isred: 0
    property string globalcolor: "#FFF"
    property string login_btn_color: "#597EF7"
    property string page_btn_color: "#597EF7"
    property string page_menu_color: "#597EF7"
    property string delete_bn_color: "#597EF7"
    property string share_btn_color: "#597EF7"
    property string cancelshare_btn_color: "#597EF7"
    property string page_siderbar_color: "#FFF"
    property string homeicon: "qrc:/images/nowselect.png"
    property string language: "1"
    property string data_language: "1"
    property var language_arr: []
    property var data_language_arr: []
    property var data_lang
    property int video_show: 0
    property var mainPage: null

    // Service addresses are settings; a deployment or the local stand-in
    // replaces the built-in ones.
    Settings {
        id: network
        category: "network"
    }

    function routingServer(index) {
        var defaults = ["https://oss0.brivanto.com/", "https://oss1.brivanto.com/",
                        "https://oss2.brivanto.com/", "https://oss3.brivanto.com/"];
        if (index < 0 || index > 3)
            return String(network.value("routing_default", defaults[0]));
        return String(network.value("routing" + index, defaults[index]));
    }

    function imageHost() {
        return String(network.value("image_host", "https://img.brivanto.com/"));
    }

    // The token that the pages' own requests carry: the staff member's in the
    // back office, else the end user's.
    function storedToken() {
        return $usertype === 2 ? tokenStore.staffToken() : tokenStore.token();
    }

    function showMainPage() {
        if (mainPage)
            return;
        var component = Qt.createComponent("Page/MainPage.qml");
        if (component.status !== Component.Ready) {
            console.warn("MainPage:", component.errorString());
            return;
        }
        mainPage = component.createObject(root);
        mainPage.anchors.fill = root;
    }

    LoginPage {
        id: loginPage
        anchors.fill: parent
        onLoggedIn: root.showMainPage()
    }
}
