// The top buttons follow the button colour the log-in page sets from the
// administrator parameters, so start-up needs no request of its own for it.
#include "shell/TopButtonColour.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

TEST(TopButtonColour, ButtonsTakeThePagesColourWhenItIsSet)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.0\nItem { property string page_btn_color: \"#597EF7\" }", QUrl());
    std::unique_ptr<QObject> page(component.create());
    ASSERT_NE(page, nullptr) << qPrintable(component.errorString());
    QPushButton design, tutorial;
    TopButtonColour colour(page.get(), {&design, &tutorial});
    // The page's default is no answer yet: the buttons keep their own look.
    EXPECT_TRUE(design.styleSheet().isEmpty());

    page->setProperty("page_btn_color", QStringLiteral("#123456"));
    const QString styled = QStringLiteral("background-color:#123456; color: rgb(255,255,255);font-size:16px");
    EXPECT_EQ(design.styleSheet(), styled);
    EXPECT_EQ(tutorial.styleSheet(), styled);
    // An empty colour changes nothing.
    page->setProperty("page_btn_color", QString());
    EXPECT_EQ(design.styleSheet(), styled);
}
