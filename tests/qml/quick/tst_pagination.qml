import QtQuick 2.15
import QtTest 1.15
import "qrc:/ztqml/ztQuick"

Item {
    id: root
    width: 900
    height: 200
    property string page_btn_color: "#597EF7"

    Pagination {
        id: pager
    }

    SignalSpy {
        id: requests
        target: pager
        signalName: "requestPage"
    }

    TestCase {
        name: "Pagination"
        when: windowShown

        function labels() {
            return pager.buttons.map(function(button) { return button.label; }).join(" ");
        }

        function init() {
            requests.clear();
        }

        function test_buttons_data() {
            return [
                {tag: "empty", total: 0, current: 1, labels: "< >"},
                {tag: "one page", total: 20, current: 1, labels: "< 1 >"},
                {tag: "two pages", total: 21, current: 2, labels: "< 1 2 >"},
                {tag: "41 rows first", total: 41, current: 1, labels: "< 1 2 3 >"},
                {tag: "41 rows last", total: 41, current: 3, labels: "< 1 2 3 >"},
                {tag: "ten pages start", total: 200, current: 1, labels: "< 1 2 ... 10 >"},
                {tag: "ten pages middle", total: 200, current: 5, labels: "< 1 ... 4 5 6 ... 10 >"},
                {tag: "ten pages near end", total: 200, current: 9, labels: "< 1 ... 8 9 10 >"},
                {tag: "ten pages third", total: 200, current: 3, labels: "< 1 2 3 4 ... 10 >"}
            ];
        }

        function test_buttons(data) {
            pager.itemCount = data.total;
            pager.pageCurrent = data.current;
            compare(labels(), data.labels);
        }

        function test_goTo_data() {
            return [
                {tag: "next", to: 2, moved: true},
                {tag: "last", to: 3, moved: true},
                {tag: "current", to: 1, moved: false},
                {tag: "zero", to: 0, moved: false},
                {tag: "past the end", to: 4, moved: false},
                {tag: "not whole", to: 1.5, moved: false}
            ];
        }

        function test_goTo(data) {
            pager.itemCount = 41;
            pager.pageCurrent = 1;
            compare(pager.goTo(data.to), data.moved);
            compare(requests.count, data.moved ? 1 : 0);
            compare(pager.pageCurrent, data.moved ? data.to : 1);
            if (data.moved) {
                compare(requests.signalArguments[0][0], data.to);
                compare(requests.signalArguments[0][1], 20);
            }
        }

        function findChild(item, name) {
            if (item.objectName === name)
                return item;
            for (var i = 0; i < item.children.length; ++i) {
                var found = findChild(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function test_typedPage_data() {
            return [
                {tag: "inside", typed: "3", page: 3},
                {tag: "past the end", typed: "9", page: 1},
                {tag: "zero", typed: "0", page: 1}
            ];
        }

        function test_typedPage(data) {
            pager.itemCount = 41;
            pager.pageCurrent = 1;
            var field = findChild(pager, "pageField");
            field.forceActiveFocus();
            field.text = data.typed;
            keyClick(Qt.Key_Return);
            compare(pager.pageCurrent, data.page);
            compare(requests.count, data.page === 1 ? 0 : 1);
        }

        function test_clicksOnButtons() {
            pager.itemCount = 41;
            pager.pageCurrent = 3;
            waitForRendering(pager);
            mouseClick(findChild(pager, "pageNext"));
            compare(requests.count, 0);
            var previous = findChild(pager, "pagePrev");
            mouseClick(previous);
            compare(pager.pageCurrent, 2);
            waitForRendering(pager);
            mouseClick(findChild(pager, "pageButton_1"));
            compare(pager.pageCurrent, 1);
            compare(requests.count, 2);
        }
    }
}
