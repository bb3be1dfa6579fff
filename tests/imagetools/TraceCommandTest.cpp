/*
 * Drives the view's traceImage and vectorizeImage commands from the choice of a file to undo, with
 * the two places where a user acts replaced by fakes. A command takes its file from FixedChooser,
 * then DrivingFactory runs the real dialog on the path it is given and hands back polygons, which
 * end up as elements under the document's root. Both fakes record what they were called with, so
 * the tests can check the calls as well as the document. The installed pointers refer to fixture
 * members, so TearDown withdraws them before the fixture goes.
 */
#include "PerspectiveTestSupport.h"

#include "app/CSVGView.h"
#include "app/CanvasHost.h"
#include "app/UserChooser.h"
#include "app/ImageTraceDialogFactory.h"
#include "edit/CSVGUndoCommands.h"

#include <QDir>
#include <QFileInfo>

namespace {

class Host : public CanvasHost
{
public:
    CSVGRect canvasRect() const override { return CSVGRect(0, 0, 400, 200); }
    void updateSizeFields(double, double) override {}
    void showCoordinates(const QPointF &) override {}
    void updateActions() override {}
};

// Answers the file question from files without a window; an empty list plays a user who cancels.
class FixedChooser : public UserChooser
{
public:
    QStringList openFileNames(QWidget *, const QString &title, const QString &, const QString &filter) override
    {
        lastTitle = title;
        lastFilter = filter;
        return files;
    }
    QStringList files;
    QString lastTitle, lastFilter;
};

// Runs the real dialog as a user would: the whole picture, its own size, no
// removal service, Start, then OK or Cancel.
class DrivingFactory : public ImageTraceDialogFactory
{
public:
    bool runDialog(bool autoMode, const QString &imagePath, QWidget *parent,
                   QList<Vennor::Polygon> *polygons) override
    {
        // Counted before anything can fail, so runs tells whether a command got as far as the
        // dialog.
        ++runs;
        lastAuto = autoMode;
        seenPath = imagePath;
        ImagePerspectiveDialog dialog(autoMode, parent);
        if (!dialog.loadImage(imagePath))
            return false;
        DialogForm form(dialog);
        const QImage image(imagePath);
        // Corners run top left, bottom left, bottom right, top right; the last pixel lies at width
        // - 1, not at width.
        form.widget->setRoi(QPolygon({QPoint(0, 0), QPoint(0, image.height() - 1),
                                      QPoint(image.width() - 1, image.height() - 1), QPoint(image.width() - 1, 0)}));
        // Pixels over dots per metre, times 1000, are millimetres: 400 pixels at 4000 per metre
        // give 100 mm, 240 give 60 mm.
        form.editX->setValue(image.width() * 1000.0 / image.dotsPerMeterX());
        form.editY->setValue(image.height() * 1000.0 / image.dotsPerMeterY());
        form.removeBG->setChecked(false);
        form.start->click();
        // polygons is written only on acceptance; a dialog whose OK stays disabled ends like a
        // cancelled one.
        if (!accept || !form.ok->isEnabled())
            return false;
        *polygons = dialog.tracedPolygons();
        return true;
    }
    bool accept = true;
    int runs = 0;
    bool lastAuto = false;
    QString seenPath;
};

class TraceCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The prompter is static and outlives a test, so messages left by an earlier one would
        // spoil the counts.
        EditTestEnvironment::prompter.messages.clear();
        useRemovalService(QStringLiteral("127.0.0.1:1"));
        UserChooser::install(&chooser);
        ImageTraceDialogFactory::install(&factory);
        view = std::make_unique<CSVGView>(&host);
    }
    void TearDown() override
    {
        view.reset();
        UserChooser::install(nullptr);
        ImageTraceDialogFactory::install(nullptr);
    }
    // A frame with a round hole and a disc, 100 x 60 mm at 4 pixels per mm.
    QString picture(bool transparent)
    {
        QImage image(400, 240, QImage::Format_ARGB32);
        image.fill(transparent ? Qt::transparent : Qt::white);
        {
            // The block ends the painter before the resolution is set and the image saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath frame;
            // Odd-even filling leaves the ellipse unpainted because it lies within the rectangle:
            // this is the hole.
            frame.setFillRule(Qt::OddEvenFill);
            frame.addRect(20, 20, 160, 160);
            frame.addEllipse(QPointF(100, 100), 50, 50);
            painter.fillPath(frame, Qt::black);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QPointF(300, 100), 40, 40);
        }
        image.setDotsPerMeterX(4000);
        image.setDotsPerMeterY(4000);
        const QString path = folder.filePath(transparent ? QStringLiteral("clear.png") : QStringLiteral("shapes.png"));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Counts direct children of the root only; a hole sits below its frame and adds nothing.
    int topCount() const { return view->document().rootElement()->children().size(); }

    QTemporaryDir folder;
    Host host;
    FixedChooser chooser;
    DrivingFactory factory;
    std::unique_ptr<CSVGView> view;
};

// Tells the frame from the disc whatever their order: only the frame has a hole, and so a child.
CSVGElement *withChild(const QVector<CSVGElement *> &elements)
{
    for (CSVGElement *e : elements)
        if (!e->children().isEmpty())
            return e;
    return nullptr;
}

TEST_F(TraceCommandTest, AcceptedOutlinesEnterAsPathsWithHolesInOneUndoStep)
{
    for (bool vectorize : {false, true}) {
        chooser.files = QStringList{picture(vectorize)};
        const int before = topCount();
        vectorize ? view->vectorizeImage() : view->traceImage();
        EXPECT_EQ(chooser.lastTitle, QStringLiteral("Open File..."));
        EXPECT_EQ(chooser.lastFilter, QStringLiteral("Image(*.png *.jpg)"));
        EXPECT_EQ(factory.lastAuto, vectorize);
        EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty());
        const QVector<CSVGElement *> children = view->document().rootElement()->children();
        // A transparent picture gives the same two shapes and no frame around them.
        ASSERT_EQ(children.size(), before + 2) << vectorize;
        const QVector<CSVGElement *> added = children.mid(before);
        CSVGElement *frame = withChild(added);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->tagName(), QStringLiteral("path"));
        ASSERT_EQ(frame->children().size(), 1);
        const QString hole = frame->children().first()->getAttribute(QStringLiteral("d"));
        // The round hole must hold curve commands after traceImage and none after vectorizeImage.
        EXPECT_EQ(hole.contains(QLatin1Char('C'), Qt::CaseInsensitive), !vectorize) << hole.toStdString();
        // In millimetres.
        const QRectF box = frame->toShape() ? frame->toShape()->bounds().toQRectF() : QRectF();
        // The painted frame is 160 pixels wide, and 160 / 4 = 40 mm.
        EXPECT_NEAR(box.width(), 40.0, 0.5);
        // The command's folder is gone with its copy.
        EXPECT_FALSE(QFileInfo::exists(factory.seenPath));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(factory.seenPath).absolutePath()));

        CSVGUndoCommands::undo(&view->document(), view->session());
        EXPECT_EQ(topCount(), before);
    }
}

TEST_F(TraceCommandTest, RejectedUnreadableOrCancelledChangeNothing)
{
    chooser.files = QStringList{picture(false)};
    factory.accept = false;
    view->traceImage();
    EXPECT_EQ(factory.runs, 1);
    EXPECT_EQ(topCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(factory.seenPath).absolutePath()));

    // The name passes for a picture but the content does not: one message appears and runs stays
    // at 1, so the dialog was not opened.
    QFile junk(folder.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    chooser.files = QStringList{junk.fileName()};
    view->vectorizeImage();
    EXPECT_EQ(factory.runs, 1);
    EXPECT_EQ(EditTestEnvironment::prompter.messages.size(), 1);

    chooser.files.clear();
    view->traceImage();
    EXPECT_EQ(factory.runs, 1);
    EXPECT_EQ(topCount(), 0);
}

} // namespace
