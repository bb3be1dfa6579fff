/*
 * Checks the small windows around a cutting job, the countdown message box and the progress
 * dialog, and the worker that adds up the material area. The countdown tests run the event loop
 * through waitUntil() so that timers can fire, while the worker test blocks until the thread has
 * finished.
 */
#include "PlotDialogSupport.h"

#include "plot/ConsumptionArea.h"
#include "plot/DialogProgress.h"
#include "plot/ZtMessageBox.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class CountdownBox : public ::testing::Test
{
protected:
    void TearDown() override { CSVGContext::instance().setUserSettings({}); }
    // Call this before making a box; the tests build a new box for each interval.
    void setInterval(int seconds) { CSVGContext::instance().setUserSettings({{"CutInterval", seconds}}); }
};

TEST_F(CountdownBox, CountsDownThenOffersOkAndOnlyThenCloses)
{
    setInterval(3);
    ZtMessageBox box(QMessageBox::Information, QString(), QStringLiteral("Data Transmission Completed"), nullptr);
    box.show();
    QPushButton *button = box.countdownButton();
    QStringList shown{button->text()};
    EXPECT_FALSE(button->isEnabled());
    box.close();
    EXPECT_TRUE(box.isVisible()) << "closed while counting down";
    // Notes each change of the button's text before looking at its state, so the final "OK" is
    // recorded even when the text and the enabled state change together.
    waitUntil([&] {
        if (shown.last() != button->text())
            shown << button->text();
        return button->isEnabled();
    }, 6000);
    EXPECT_EQ(shown, (QStringList{"3", "2", "1", "OK"}));
    box.close();
    EXPECT_FALSE(box.isVisible());
}

TEST_F(CountdownBox, OneSecondAndNoneAtAll)
{
    setInterval(1);
    // This box is never shown, so its countdown has to run without that.
    ZtMessageBox one(QMessageBox::Information, QString(), QStringLiteral("x"), nullptr);
    EXPECT_FALSE(one.countdownButton()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return one.countdownButton()->isEnabled(); }, 3000));
    EXPECT_EQ(one.countdownButton()->text(), QStringLiteral("OK"));

    // 0 would never reach the step from 1 to 0: the button is free at once.
    setInterval(0);
    ZtMessageBox none(QMessageBox::Information, QString(), QStringLiteral("x"), nullptr);
    EXPECT_TRUE(none.countdownButton()->isEnabled());
    EXPECT_EQ(none.countdownButton()->text(), QStringLiteral("OK"));
    none.show();
    none.close();
    EXPECT_FALSE(none.isVisible());
}

TEST(ProgressDialog, AbortCancelsOnce)
{
    DialogProgress dialog;
    QSignalSpy cancels(&dialog, &DialogProgress::do_cancel);
    QPushButton *abort = dialog.buttonBox()->button(QDialogButtonBox::Abort);
    // The second click must emit nothing more, and progress that arrives after cancelling is still
    // displayed.
    abort->click();
    abort->click();
    EXPECT_EQ(cancels.count(), 1);
    EXPECT_EQ(dialog.label()->text(), QStringLiteral("Canceling......"));
    dialog.handle_updateProgress(42);
    EXPECT_EQ(dialog.progressBar()->value(), 42);
}

// The expected sum is 10000 + 1600 + 400 = 12000; subtracting the hole would give 11200.
TEST(MaterialArea, EveryPolygonOfEveryShapeCounts)
{
    // A 100 mm square, and a 40 mm square with a 20 mm hole: holes add their own area.
    const auto document = drawing(QStringLiteral(
        "<rect x=\"10\" y=\"10\" width=\"100\" height=\"100\"/>"
        "<path d=\"M150 10 h40 v40 h-40 z M160 20 h20 v20 h-20 z\"/>"));
    ConsumptionArea worker(document.get(), nullptr);
    // QSignalSpy connects directly, so the signal is recorded in the emitting thread although
    // wait() runs no event loop here. The spy is read only after the worker has ended.
    QSignalSpy reported(&worker, &ConsumptionArea::totalArea);
    worker.start();
    ASSERT_TRUE(worker.wait(20000));
    ASSERT_EQ(reported.count(), 1);
    EXPECT_NEAR(reported.first().first().toDouble(), 10000.0 + 1600.0 + 400.0, 1e-6);
}

} // namespace
