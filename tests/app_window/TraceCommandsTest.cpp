// The main window's "3D Imaging System" and "Vector Engine" commands, by
// name, run the installed tracing dialog on the current canvas.
#include "WindowTestSupport.h"

#include "app/CSVGView.h"
#include "app/UserChooser.h"
#include "app/ImageTraceDialogFactory.h"

#include <QTemporaryDir>

namespace {

// Answers a request for files with the one path in file, read at the time of the call, so no
// dialog waits for a user.
class OneFile : public UserChooser
{
public:
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {file}; }
    QString file;
};

// Answers every run with a square and its hole.
class SquareWithHole : public ImageTraceDialogFactory
{
public:
    // Records how it was called, replaces the caller's list with one polygon and returns true, on
    // which the commands go on to insert the result.
    bool runDialog(bool autoMode, const QString &, QWidget *parent, QList<Vennor::Polygon> *polygons) override
    {
        modes << autoMode;
        parents << parent;
        // The circle spans 10 to 30 inside the 40 by 40 square. Qt builds an ellipse from cubic
        // curves, so the hole is the only part with curves to keep or lose.
        QPainterPath outer, inner;
        outer.addRect(0, 0, 40, 40);
        inner.addEllipse(QPointF(20, 20), 10, 10);
        Vennor::Polygon square(outer);
        square.addChild(Vennor::Polygon(inner));
        *polygons = {square};
        return true;
    }
    QList<bool> modes;
    QList<QWidget *> parents;
};

class TraceCommandsTest : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(folder.isValid());
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        chooser.file = folder.filePath(QStringLiteral("p.png"));
        ASSERT_TRUE(picture.save(chooser.file));
        // The installed pointers refer to members of this fixture, so TearDown has to withdraw
        // them before the members are destroyed.
        UserChooser::install(&chooser);
        ImageTraceDialogFactory::install(&factory);
    }
    void TearDown() override
    {
        UserChooser::install(nullptr);
        ImageTraceDialogFactory::install(nullptr);
        MainFrameFixture::TearDown();
    }

    QTemporaryDir folder;
    OneFile chooser;
    SquareWithHole factory;
};

TEST_F(TraceCommandsTest, BothCommandsTraceIntoTheCurrentCanvas)
{
    ASSERT_TRUE(frame->currentView);
    CSVGElement *root = frame->currentView->document().rootElement();
    const int before = root->children().size();
    // The call by name returns false if the window has no such invokable method, so a renamed slot
    // fails here.
    ASSERT_TRUE(QMetaObject::invokeMethod(frame, "OnImageContour"));
    ASSERT_TRUE(QMetaObject::invokeMethod(frame, "OnVectorEngine"));
    EXPECT_EQ(factory.modes, QList<bool>({false, true}));
    EXPECT_EQ(factory.parents.value(0), frame->currentView);
    // Each run adds one element to the root. The hole is a child of its square, so the growth is 2
    // and not 4.
    ASSERT_EQ(root->children().size(), before + 2);
    for (CSVGElement *e : root->children().mid(before)) {
        EXPECT_EQ(e->tagName(), QStringLiteral("path"));
        ASSERT_EQ(e->children().size(), 1);
    }
    // The vector engine's hole has no curves left.
    EXPECT_TRUE(root->children().at(before)->children().first()->getAttribute(QStringLiteral("d")).contains(
        QLatin1Char('C'), Qt::CaseInsensitive));
    // Both commands got the same polygons from the factory, so the difference in curves comes from
    // the commands themselves.
    EXPECT_FALSE(root->children().at(before + 1)->children().first()->getAttribute(QStringLiteral("d")).contains(
        QLatin1Char('C'), Qt::CaseInsensitive));
}

} // namespace
