/*
 * Exercises the colour and line pickers by triggering the actions inside their menus and by
 * sending mouse presses to their buttons. A choice travels from a menu action through the menu to
 * the button, which stores it, redraws its icon and emits a signal that a spy records. Spies are
 * emptied with takeFirst() after each choice, so every later count starts from zero. Menus and
 * dialogs that block their caller are closed by timers started beforehand.
 */
#include "WindowTestSupport.h"

#include "app/CMenuColor.h"
#include "app/DialogUserChooser.h"
#include "app/CMenuCombox.h"
#include "app/CToolButtonColorMenu.h"
#include "app/CToolButtonComboxMenu.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The menu's entries from the top: texts, "-" for separators, "grid" and "list" for the widgets.
QStringList entries(QMenu *menu)
{
    // Every embedded widget is written as "widget", whether it holds a grid or a list.
    QStringList out;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            out << QStringLiteral("-");
        else if (qobject_cast<QWidgetAction *>(action))
            out << QStringLiteral("widget");
        else
            out << action->text();
    }
    return out;
}

// Takes the buttons of the first embedded widget only; a menu without one gives an empty list.
QList<QToolButton *> widgetButtons(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
            return widgetAction->defaultWidget()->findChildren<QToolButton *>();
    }
    return {};
}

QToolButton *gridCell(QMenu *menu, int row, int column)
{
    for (QAction *action : menu->actions()) {
        if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
            // The cast is unchecked, so the first embedded widget must be laid out as a grid, and
            // the cell asked for must be filled.
            auto *grid = static_cast<QGridLayout *>(widgetAction->defaultWidget()->layout());
            return qobject_cast<QToolButton *>(grid->itemAtPosition(row, column)->widget());
        }
    }
    return nullptr;
}

void pressAt(QWidget *widget, const QPoint &p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Closes the next pop-up menu and reports whether one opened.
class PopupCloser : public QObject
{
public:
    PopupCloser()
    {
        // An open menu keeps the mouse press from returning but still runs an event loop, so the
        // timer fires inside it, notes the menu and closes it. Without a menu the press returns at
        // once and opened stays null. The closer must therefore exist before the press.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                opened = popup;
                popup->close();
            }
        });
        m_timer.start(20);
    }
    QWidget *opened = nullptr;

private:
    QTimer m_timer;
};

// The picture is a stack of rows 20 pixels high, counted from zero: row 3 begins at y = 60.
QImage stripOf(const QString &picture, int row, int width)
{
    return QPixmap(picture).copy(0, 20 * row, width, 20).toImage();
}

} // namespace

TEST(ColorMenu, FillMenuAloneHasGradientAndPatternEntries)
{
    CMenuColor fill(1);
    EXPECT_EQ(entries(&fill), (QStringList{"transparent", "-", "widget", "-", "more color", "-", "gradual", "-",
                                           "pattern"}));
    for (int kind : {0, 2}) {
        CMenuColor plain(kind);
        EXPECT_EQ(entries(&plain), (QStringList{"transparent", "-", "widget", "-", "more color"}));
    }
    // Eight columns in six rows.
    EXPECT_EQ(widgetButtons(&fill).size(), 48);
}

TEST(ColorMenu, GridCellsAndTransparentEmitTheirColours)
{
    CMenuColor menu(0);
    QSignalSpy chosen(&menu, &CMenuColor::colorSelected);
    struct Cell
    {
        int row, column;
        QColor colour;
    };
    for (const Cell &c : {Cell{0, 7, QColor(170, 250, 0)}, Cell{0, 0, QColor(0, 0, 0)}, Cell{2, 3, QColor(170, 85, 255)},
                          Cell{4, 4, QColor(85, 170, 127)}, Cell{5, 7, QColor(255, 255, 255)}}) {
        gridCell(&menu, c.row, c.column)->defaultAction()->trigger();
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.takeFirst().at(0).value<QColor>(), c.colour) << c.row << "," << c.column;
    }
    // The first entry is "transparent"; what matters about its colour is the zero alpha.
    menu.actions().first()->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).value<QColor>().alpha(), 0);
}

TEST(ColorMenu, CancelledMoreColourEmitsNothing)
{
    // The program's chooser: Qt's own colour dialog.
    DialogUserChooser dialogs;
    UserChooser::install(&dialogs);
    CMenuColor menu(0);
    QSignalSpy chosen(&menu, &CMenuColor::colorSelected);
    // OnMoreColor() doesn't return until the dialog closes, so the answer has to be scheduled
    // before the call and runs in the dialog's own event loop.
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    menu.OnMoreColor();
    EXPECT_EQ(chosen.count(), 0);

    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
            dialog->setCurrentColor(QColor(1, 2, 3));
            dialog->accept();
        }
    });
    menu.OnMoreColor();
    // The chooser is a local object and is taken out before it goes out of scope.
    UserChooser::install(nullptr);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).value<QColor>(), QColor(1, 2, 3));
}

TEST(ColorButton, LeftPartReappliesTheColourAndTheRestOpensTheMenu)
{
    QWidget parent;
    CToolButtonColorMenu button(1, Qt::black, &parent);
    // At this width x = 10 falls in the part that applies the colour and x = 30 in the part that
    // opens the menu.
    button.setFixedWidth(40);
    button.resize(40, 32);
    parent.show();
    QSignalSpy chosen(&button, &CToolButtonColorMenu::ColorSelected);

    gridCell(button.colorMenu(), 5, 0)->defaultAction()->trigger();
    ASSERT_EQ(chosen.count(), 1);
    const QColor picked(85, 0, 255);
    EXPECT_EQ(chosen.takeFirst().at(0).value<QColor>(), picked);
    EXPECT_EQ(button.color(), picked);
    const QIcon icon = button.icon();
    ASSERT_FALSE(icon.availableSizes().isEmpty());
    // Samples a point of the icon that shows the current colour, to prove the icon was redrawn and
    // not just the stored value changed.
    EXPECT_EQ(icon.pixmap(icon.availableSizes().first()).toImage().pixelColor(10, 22), picked);

    {
        PopupCloser closer;
        pressAt(&button, QPoint(10, 10));
        EXPECT_EQ(closer.opened, nullptr);
    }
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).value<QColor>(), picked);

    {
        PopupCloser closer;
        pressAt(&button, QPoint(30, 10));
        EXPECT_EQ(closer.opened, button.colorMenu());
    }
    pressAt(&button, QPoint(10, 10), Qt::RightButton);
    // Covers two presses at once: neither opening the menu nor the right button may emit a colour.
    EXPECT_EQ(chosen.count(), 0);
}

TEST(ComboButton, MenusListTheirRowsAndTheChoiceShowsInTheButton)
{
    // The first argument selects the kind, 0 for widths with 9 rows and 1 for line types with 15,
    // and the second the row shown at the start.
    CToolButtonComboxMenu width(0, 1);
    CToolButtonComboxMenu dash(1, 0);
    EXPECT_EQ(widgetButtons(width.comboMenu()).size(), 9);
    ASSERT_EQ(widgetButtons(dash.comboMenu()).size(), 15);
    EXPECT_EQ(dash.icon().pixmap(100, 20).toImage(), stripOf(":/images/linetype.png", 0, 100));
    EXPECT_EQ(width.icon().pixmap(100, 20).toImage(), stripOf(":/images/linewidth.png", 1, 100));

    QSignalSpy chosen(&dash, &CToolButtonComboxMenu::OnSelected);
    QToolButton *row3 = nullptr;
    for (QToolButton *button : widgetButtons(dash.comboMenu())) {
        // Each action carries its row number as data, so the row is found by that and not by its
        // place among the children.
        if (button->defaultAction()->data().toInt() == 3)
            row3 = button;
    }
    ASSERT_NE(row3, nullptr);
    row3->defaultAction()->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 3);
    EXPECT_EQ(dash.index(), 3);
    EXPECT_EQ(dash.icon().pixmap(100, 20).toImage(), stripOf(":/images/linetype.png", 3, 100));
    // Shows that rows 3 and 0 really look different; if they were alike, the check above would
    // prove nothing.
    EXPECT_NE(dash.icon().pixmap(100, 20).toImage(), stripOf(":/images/linetype.png", 0, 100));

    // Rows run from 0 to 14, so 15 is one past the end and leaves the button without an icon.
    dash.Select(15);
    EXPECT_TRUE(dash.icon().isNull());
}
