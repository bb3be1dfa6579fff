// The about box's link and the image viewer's navigation and limits.
#include "DialogTestSupport.h"

#include "dialogs/CDlgAbout.h"
#include "dialogs/ImageViewer.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {

// Receives the addresses the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, given as "open" at registration, so it has to
    // remain a slot under that name.
    void open(const QUrl &url) { opened << url; }
};

// A null string removes the key, which stands for a setting never made; an empty but non-null
// string would be stored as a value.
void setSupportUrl(const QString &address)
{
    std::unique_ptr<QSettings> settings = CSVGContext::openSettings();
    if (address.isNull())
        settings->remove(CDlgAbout::SupportUrlKey);
    else
        settings->setValue(CDlgAbout::SupportUrlKey, address);
}

// Encodes a plain picture in memory, because the viewer is given encoded bytes and not paths,
// whatever its setter is called.
QByteArray png(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

TEST(AboutBoxTest, ShowsTheLinkOnlyForAWebAddressAndOpensOnlyThose)
{
    UrlRecorder recorder;
    // The file and ftp schemes are caught as well, so an address that should have been refused
    // would be recorded here instead of reaching the desktop.
    for (const char *scheme : {"http", "https", "file", "ftp"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");

    // Each setting gets a box of its own, created after the setting has been written.
    setSupportUrl(QString());
    {
        CDlgAbout box;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("关于"));
        EXPECT_EQ(child<QLabel>(&box, "title")->text(), "Dravo");
        EXPECT_TRUE(box.linkLabel()->isHidden());
        QTest::mouseClick(child<QPushButton>(&box, "ButtonOK"), Qt::LeftButton);
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    // An address that is set but is not a web address hides the link just as a missing one does.
    setSupportUrl("file:///etc/passwd");
    {
        CDlgAbout box;
        EXPECT_TRUE(box.linkLabel()->isHidden());
    }
    setSupportUrl("https://support.example.com/help?a=1&b=<2>");
    CDlgAbout box;
    EXPECT_FALSE(box.linkLabel()->isHidden());
    // The address is escaped for the label's rich text, both in the link and in the visible text:
    // & becomes &amp; and <2> becomes &lt;2&gt;.
    EXPECT_EQ(box.linkLabel()->text(),
              "<a style=\"font-size:14pt\" href=\"https://support.example.com/help?a=1&amp;b=&lt;2&gt;\">"
              "https://support.example.com/help?a=1&amp;b=&lt;2&gt;</a>");
    // The signal carries the unescaped address. The two direct calls after it must be refused by
    // openUrl itself, so one address is recorded in total.
    emit box.linkLabel()->linkActivated("https://support.example.com/help?a=1&b=<2>");
    box.openUrl("file:///etc/passwd");
    box.openUrl("ftp://example.com/");
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first().host(), "support.example.com");

    // The recorder is a local object, so the handlers are taken back before it is destroyed.
    for (const char *scheme : {"http", "https", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    setSupportUrl(QString());
}

class ImageViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fade test relies on this width: its mouse positions are fractions of 600 pixels.
        viewer.resize(600, 400);
        viewer.show();
        QApplication::processEvents();
    }
    QSize shownSize() const { return viewer.currentItem()->pixmap().size(); }
    ImageViewer viewer;
};

TEST_F(ImageViewerTest, OneImageHidesTheCounterAndCannotMove)
{
    viewer.setImagePaths(QList<QByteArray>{png(QSize(30, 20), Qt::red)}, 0);
    EXPECT_TRUE(viewer.counterLabel()->isHidden());
    EXPECT_EQ(shownSize(), QSize(30, 20));
    // With one picture both ends of the list are reached at once, so neither step may change the
    // index.
    viewer.showNext();
    viewer.showPrevious();
    EXPECT_EQ(viewer.index(), 0);
    // An empty list changes nothing.
    viewer.setImagePaths(QList<QByteArray>{});
    EXPECT_EQ(viewer.count(), 1);
}

TEST_F(ImageViewerTest, UndecodableAndOversizedPicturesShowThePlaceholder)
{
    // A PNG header declaring 20000 x 20000 pixels, with no pixel data behind it.
    QByteArray huge = png(QSize(2, 2), Qt::blue);
    // Bytes 16 to 19 of a PNG hold the width and 20 to 23 the height, most significant byte first:
    // 0x00004E20 is 20000.
    huge[16] = 0, huge[17] = 0, huge[18] = char(0x4e), huge[19] = char(0x20);
    huge[20] = 0, huge[21] = 0, huge[22] = char(0x4e), huge[23] = char(0x20);
    viewer.setImagePaths(QList<QByteArray>{QByteArray(), QByteArray("not a picture"), huge}, 0);
    for (int i = 0; i < 3; ++i) {
        // Empty bytes, bytes that are no picture and the oversized one all end in the same 800 x
        // 600 placeholder. They still count as entries, so the counter runs from 1/3 to 3/3.
        EXPECT_EQ(shownSize(), QSize(800, 600)) << i;
        EXPECT_EQ(viewer.counterLabel()->text(), QStringLiteral("%1/3").arg(i + 1));
        viewer.showNext();
    }
}

TEST_F(ImageViewerTest, TheIndexStaysInsideTheListAndKeysMoveWithoutWrapping)
{
    // The widths 10, 20 and 30 tell the pictures apart, so the shown size reveals which one is on
    // display.
    const QList<QByteArray> images{png(QSize(10, 10), Qt::red), png(QSize(20, 10), Qt::green),
                                   png(QSize(30, 10), Qt::blue)};
    // A start index outside the list is clamped to its nearest end: 5 becomes 2 here, and -4
    // becomes 0 below.
    viewer.setImagePaths(images, 5);
    EXPECT_EQ(viewer.index(), 2);
    EXPECT_EQ(viewer.counterLabel()->text(), "3/3");
    EXPECT_EQ(shownSize(), QSize(30, 10));
    viewer.setImagePaths(images, -4);
    EXPECT_EQ(viewer.counterLabel()->text(), "1/3");

    viewer.setImagePaths(images, 2);
    // Already at the last picture, so the key must not wrap round to the first.
    QTest::keyClick(&viewer, Qt::Key_Right);
    EXPECT_EQ(viewer.index(), 2);
    QTest::keyClick(&viewer, Qt::Key_Left);
    EXPECT_EQ(viewer.index(), 1);
    // Up steps back like Left: the first press goes from 1 to 0 and the second stays there.
    QTest::keyClick(&viewer, Qt::Key_Up);
    QTest::keyClick(&viewer, Qt::Key_Up);
    EXPECT_EQ(viewer.index(), 0);
    QTest::mouseClick(viewer.nextButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.index(), 1);
    EXPECT_EQ(viewer.counterLabel()->text(), "2/3");
}

TEST_F(ImageViewerTest, ButtonsFadeInNearTheirEdgeAndOutInTheMiddle)
{
    // Sends the move straight to the viewport, with no button held, and then waits long enough for
    // the fade to reach its final opacity.
    auto moveTo = [this](int x) {
        QMouseEvent e(QEvent::MouseMove, QPoint(x, 200), viewer.viewport()->mapToGlobal(QPoint(x, 200)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewer.viewport(), &e);
        QTest::qWait(400);
    };
    moveTo(30);
    EXPECT_DOUBLE_EQ(viewer.previousEffect()->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(viewer.nextEffect()->opacity(), 0.0);
    moveTo(590);
    EXPECT_DOUBLE_EQ(viewer.nextEffect()->opacity(), 1.0);
    // The limit itself is outside the edge zone: 90 of 600 pixels fades both buttons out, whereas
    // 30 pixels, or 5 %, showed the previous one.
    moveTo(90); // exactly 15 %
    EXPECT_DOUBLE_EQ(viewer.previousEffect()->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(viewer.nextEffect()->opacity(), 0.0);
}

} // namespace

#include "AboutAndViewerTest.moc"
