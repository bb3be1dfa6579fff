// Screenshots of every drawing dialog as a user sees it, on request only:
// DRAVO_DIALOG_SCREENSHOT_DIR names the folder (run under an X server).
#include "DialogTestSupport.h"

#include "app/CMenuColor.h"
#include "dialogs/CDlgAbout.h"
#include "dialogs/CDlgGradient.h"
#include "dialogs/CDlgPattern.h"
#include "dialogs/DlgCanvas.h"
#include "dialogs/DlgPosition.h"
#include "dialogs/DlgSizeExpand.h"
#include "dialogs/DlgSizeModify.h"
#include "dialogs/ImageViewer.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>

namespace {

// Waits before grabbing, so that the widget has been laid out and painted. A picture that cannot
// be saved marks the test as failed, but the remaining dialogs are still taken.
void shoot(QWidget *widget, const QString &folder, const QString &name)
{
    widget->show();
    widget->raise();
    QTest::qWait(300);
    const QPixmap shot = widget->grab();
    EXPECT_TRUE(shot.save(QDir(folder).filePath(name + ".png"))) << name.toStdString();
}

} // namespace

TEST_F(ChooserFixture, ScreenshotsOfTheDrawingDialogs)
{
    // An unset variable and an empty one both read as an empty string and skip the test, so a
    // normal run writes nothing.
    const QString folder = qEnvironmentVariable("DRAVO_DIALOG_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set DRAVO_DIALOG_SCREENSHOT_DIR to take the screenshots";
    QDir().mkpath(folder);

    CDlgGradient gradient;
    // A preset other than the first, together with the radial kind, shows more than the dialog's
    // opening state.
    child<QComboBox>(&gradient, "comboBoxHis")->setCurrentIndex(4);
    QTest::mouseClick(child<QPushButton>(&gradient, "pushButtonRadient"), Qt::LeftButton);
    shoot(&gradient, folder, "gradient");

    CDlgPattern pattern;
    QTest::mouseClick(child<QPushButton>(&pattern, "pushButton10"), Qt::LeftButton);
    // Emitting the menu's signal stands in for a user picking the colour, without opening the
    // menu.
    emit pattern.foreMenu()->colorSelected(QColor(0, 85, 170));
    shoot(&pattern, folder, "pattern");

    DlgCanvas canvas;
    shoot(&canvas, folder, "canvas");
    DlgSizeExpand expand(true);
    expand.setWindowTitle("Inset Expansion");
    shoot(&expand, folder, "offset");
    DlgSizeModify modify(QSizeF(120, 40));
    shoot(&modify, folder, "resize");
    CDlgAbout about;
    shoot(&about, folder, "about");

    // The positions dialog works on a document, so it gets one with a selected piece and one
    // custom position to list. The document is declared before the dialog and therefore outlives
    // it.
    CSVGDocument doc;
    newDrawing(doc);
    CSVGElement *piece = addElement(doc, "path", {{"d", "M0 0 L80 0 L60 40 L0 50 Z"}, {"fill", "#9cf"},
                                                  {"stroke", "#000"}});
    doc.selectElement(piece, Qt::green);
    doc.setCustomPositions(QJsonArray{QJsonObject{{"id", "10000"}, {"name", "Hood"}, {"en_name", "Hood"},
                                                  {"color", "rgb(200,120,0)"}}});
    DlgPosition positions;
    positions.setDocument(&doc);
    shoot(&positions, folder, "positions");

    ImageViewer viewer;
    viewer.resize(640, 420);
    QImage picture(500, 300, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Opens at the second entry, which cannot be decoded, so the picture shows the placeholder;
    // having two entries keeps the counter visible.
    viewer.setImagePaths(QList<QByteArray>{data, QByteArray("broken")}, 1);
    shoot(&viewer, folder, "viewer");
}
