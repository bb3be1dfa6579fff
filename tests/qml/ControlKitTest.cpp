// Every control of the pages' kit loads from the resources and builds.
#include "qml/FrontEndResources.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>

#include <gtest/gtest.h>

// Builds each listed control from a small document made in memory, such as "BasicText {}" under
// the two imports. A new control is covered only once its name is added to the list.
TEST(ControlKit, EveryControlBuilds)
{
    initFrontEndResources();
    QQmlEngine engine;
    const char *controls[] = {"BasicText", "CusTextField", "CusButton_Blue", "CusButton_Image", "CusTextButton",
                              "CusImage", "CusBusyIndicator", "CusListView", "CusBackground", "CusResizeBorder",
                              "ExpandBtn", "CheckButton"};
    for (const char *name : controls) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick 2.15\nimport \"qrc:/ztqml/ztQuick\"\n") + name + " {}\n",
                          QUrl(QStringLiteral("qrc:/ztqml/KitProbe.qml")));
        QScopedPointer<QObject> object(component.create());
        // A control that fails to build leaves a null object. The expectation reports its name
        // with the QML error, and the loop goes on to the others.
        EXPECT_TRUE(object) << name << ": " << component.errorString().toStdString();
    }
}
