import QtQuick 2.15
import QtTest 1.15
import "qrc:/ztqml/ztQuick"

Item {
    id: root
    width: 1000
    height: 600
    property int isred: 0

    property var calls: []
    QtObject {
        id: mw
        function sendfiledata(address, name) { root.calls.push("sendfiledata " + address + " " + name); }
        function sendnewfiledata(address, name) { root.calls.push("sendnewfiledata " + address + " " + name); }
    }
    QtObject {
        id: databtn
        function show() { root.calls.push("databtn"); }
    }
    QtObject {
        id: databtn1
        function show() { root.calls.push("databtn1"); }
    }
    QtObject {
        id: view
        function hide() { root.calls.push("hide"); }
    }

    DataQitaTableView {
        id: table
        anchors.fill: parent
        columnsWidth: 150
        fields: ["name", "image", "status"]
    }

    TestCase {
        name: "DataQitaTableView"
        when: windowShown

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

        function rowsOf(count) {
            var rows = [];
            for (var i = 0; i < count; ++i)
                rows.push({"url": "svgdata:http://h/d" + i + ".pdb?r=1", "type": i % 2, "status": "No",
                           "image": i === 0 ? "file:///etc/passwd" : "http://h/t" + i + ".png", "name": "n" + i});
            return rows;
        }

        function init() {
            root.calls = [];
            table.headerList = ["Name", "Thumbnail", "Share or not"];
            table.model = rowsOf(3);
            waitForRendering(table);
        }

        function test_cells_data() {
            return [
                {tag: "all titles", titles: ["Name", "Thumbnail", "Share or not"], cells: ["n1", "http://h/t1.png", "No"]},
                {tag: "fewer titles", titles: ["Name"], cells: ["n1"]}
            ];
        }

        function test_cells(data) {
            table.headerList = data.titles;
            compare(table.cellsOf(table.model[1]), data.cells);
        }

        function test_selectionIsClearedByARefill() {
            mouseClick(findChild(table, "tableRow_1"));
            compare(table.selectedIndex, 1);
            compare(table.selectedRow.name, "n1");
            table.model = rowsOf(2);
            compare(table.selectedIndex, -1);
            compare(table.selectedRow, null);
        }

        function test_doubleClickOpensByType_data() {
            return [
                {tag: "package", row: 0, call: "sendfiledata http://h/d0.pdb?r=1 n0"},
                {tag: "plain document", row: 1, call: "sendnewfiledata http://h/d1.pdb?r=1 n1"}
            ];
        }

        function test_doubleClickOpensByType(data) {
            mouseDoubleClickSequence(findChild(table, "tableRow_" + data.row));
            compare(root.calls, ["databtn", "databtn1", "hide", data.call]);
        }

        function test_onlyWebAddressesAreLoaded() {
            var local = findChild(findChild(table, "tableRow_0"), "cell_1");
            var web = findChild(findChild(table, "tableRow_1"), "cell_1");
            compare(local.children[0].source.toString(), "");
            verify(web.children[0].source.toString().indexOf("image://thumbnail/") === 0);
        }
    }
}
