/*
 * Renders small drawings to images and checks the size, place and colour of what was painted, with
 * rsvg-convert as a second renderer where it is installed. Most comparisons rest on ink: pixels
 * are picked by their alpha, enclosed in a box, and matched against nearby ink in the other image.
 * The table of cases sends the same body through both renderers, while the other tests look at the
 * model's renderer alone, at exported picture files, or at a written drawing read by both. Files
 * go into temporary folders that are removed with the test.
 */
#include "svg/CSVGElementImage.h"
#include "ModelTestSupport.h"
#include "app/DrawingImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {
// Searches the PATH and gives an empty string if the program is not there, which the tests that
// need it take as the sign to skip.
QString rsvgConvert()
{
    return QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
}

// Pixels drawn with at least a quarter of full coverage, away from a border of the given width.
QVector<QPoint> inkOf(const QImage &image, int border = 0)
{
    QVector<QPoint> ink;
    // Alpha alone decides, not colour, so this suits images with a transparent ground: on an
    // opaque one even white pixels would count as ink.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = border; y < argb.height() - border; ++y) {
        for (int x = border; x < argb.width() - border; ++x) {
            if (qAlpha(argb.pixel(x, y)) > 64)
                ink.append(QPoint(x, y));
        }
    }
    return ink;
}

// Starts from a null rectangle, which united() ignores, so no ink gives a null box. QRect's right
// and bottom name the last pixel inside: ink from x 2 to x 5 has right 5, not 6.
QRect boxOf(const QVector<QPoint> &ink)
{
    QRect box;
    for (const QPoint &p : ink)
        box = box.united(QRect(p, QSize(1, 1)));
    return box;
}

// Share of the ink of a that lies within r pixels of ink of b.
double coveredShare(const QImage &a, const QImage &b, int r)
{
    // Only a's ink is cut at the border; the search below may still find its match in b's border.
    const QVector<QPoint> inkA = inkOf(a, 4);
    // Without ink nothing is uncovered, so the share is full. An empty image would therefore pass,
    // and the caller has to check for ink first.
    if (inkA.isEmpty())
        return 1.0;
    const QImage argbB = b.convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    for (const QPoint &p : inkA) {
        bool found = false;
        // The search covers a square, not a circle: with r = 2 it looks at up to 25 pixels and
        // stops at the first match.
        for (int dy = -r; dy <= r && !found; ++dy) {
            for (int dx = -r; dx <= r && !found; ++dx) {
                const int x = p.x() + dx, y = p.y() + dy;
                // The range checks stand before pixel(), which must not be asked for a point
                // outside the image. The threshold is lower than the one in inkOf, so a faint edge
                // pixel in b can still cover a stronger one in a.
                found = x >= 0 && y >= 0 && x < argbB.width() && y < argbB.height() && qAlpha(argbB.pixel(x, y)) > 40;
            }
        }
        covered += found ? 1 : 0;
    }
    return static_cast<double>(covered) / inkA.size();
}

QString page(int width, int height, const QString &body)
{
    // Size and viewBox agree, so one unit is one pixel. The body is added after the arg() calls;
    // put in earlier, a percent sign followed by a digit in it would be taken for a place to fill.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">")
               .arg(width)
               .arg(height) +
        body + QStringLiteral("</svg>");
}

// rsvg-convert's rendering of the text; every shape is drawn as its outline, as the model's
// cutting view draws it: fills are switched off by a user style sheet.
QImage renderWithRsvg(const QString &svg, QTemporaryDir &dir, const QString &name)
{
    const QString in = dir.filePath(name + QStringLiteral(".svg"));
    const QString out = dir.filePath(name + QStringLiteral(".png"));
    const QString css = dir.filePath(QStringLiteral("outline.css"));
    QFile cssFile(css);
    if (cssFile.open(QIODevice::WriteOnly))
        cssFile.write("* { fill: none !important; stroke: #000000 !important; stroke-width: 1px !important; }\n");
    cssFile.close();
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
        return QImage();
    f.write(svg.toUtf8());
    // Both input files have to be closed before the process starts, since QFile may still hold
    // written bytes in its buffer.
    f.close();
    QProcess p;
    p.start(rsvgConvert(), {QStringLiteral("-s"), css, QStringLiteral("-o"), out, in});
    // A run that takes over 30 seconds, fails to start or ends with an error gives a null image,
    // which the caller asserts against.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(out);
}
} // namespace

// One row of the table. The name also serves as the test's name and in file names, so it has to be
// unique and fit for both; the body is SVG content without its root element; textOnly limits the
// comparison to the ink's box.
struct RenderCase {
    const char *name;
    const char *body;
    bool textOnly;
};

// Adds nothing of its own: it gives the test and the table a common name and parameter type.
class RenderAgainstRsvg : public ::testing::TestWithParam<RenderCase>
{
};

// Draws the case with both renderers and compares them in two ways. The box of the ink shows
// content that is moved or scaled; for shapes, the share of ink near the other's ink also shows
// lines that differ inside the same box.
TEST_P(RenderAgainstRsvg, OutlinesAgreeWithRsvgConvert)
{
    if (rsvgConvert().isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const RenderCase &c = GetParam();
    // The renderer keeps content where it is and sizes the image by the content's extent:
    // two short marks at the page corners make that extent the whole 200 x 200 page.
    const QString body = QString::fromUtf8(c.body) +
        QStringLiteral("<line x1=\"0\" y1=\"0\" x2=\"3\" y2=\"0\"/><line x1=\"197\" y1=\"200\" x2=\"200\" y2=\"200\"/>");
    int count = 0;
    const QImage ours = DrawingImages::renderToImage(&count, page(200, 200, body), QStringLiteral("png"), -1, -1, nullptr, 0);
    ASSERT_FALSE(ours.isNull());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second page takes its size from our image, so that the pixels of both line up; that this
    // size is the expected 200 x 200 is checked further down.
    const QImage theirs = renderWithRsvg(page(ours.width(), ours.height(), body), dir, QString::fromLatin1(c.name));
    ASSERT_FALSE(theirs.isNull());
    ASSERT_EQ(theirs.size(), ours.size());

    // For a look at both renderings: DRAVO_RENDER_DUMP=<folder>.
    const QString dump = qEnvironmentVariable("DRAVO_RENDER_DUMP");
    if (!dump.isEmpty()) {
        ours.save(QDir(dump).filePath(QString::fromLatin1(c.name) + QStringLiteral("_model.png")));
        theirs.save(QDir(dump).filePath(QString::fromLatin1(c.name) + QStringLiteral("_rsvg.png")));
    }
    ASSERT_EQ(ours.size(), QSize(200, 200));
    // The border of 4 leaves out the two corner marks, which are 3 units long. Counted in, they
    // would stretch both boxes to the page's corners and hide any shift of the real content.
    const QVector<QPoint> inkOurs = inkOf(ours, 4);
    const QVector<QPoint> inkTheirs = inkOf(theirs, 4);
    ASSERT_FALSE(inkOurs.isEmpty());
    ASSERT_FALSE(inkTheirs.isEmpty());
    const QRect a = boxOf(inkOurs), b = boxOf(inkTheirs);
    // Glyphs differ by hinting and rasterising; only their box is compared.
    const int boxTolerance = c.textOnly ? 4 : 2;
    EXPECT_LE(std::abs(a.left() - b.left()), boxTolerance) << c.name;
    EXPECT_LE(std::abs(a.top() - b.top()), boxTolerance) << c.name;
    EXPECT_LE(std::abs(a.right() - b.right()), boxTolerance) << c.name;
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), boxTolerance) << c.name;
    if (!c.textOnly) {
        // Both directions are needed: the first finds lines that only our image has, the second
        // finds lines missing from it. Up to 3 in 100 ink pixels may lie further off than two
        // pixels.
        EXPECT_GE(coveredShare(ours, theirs, 2), 0.97) << c.name;
        EXPECT_GE(coveredShare(theirs, ours, 2), 0.97) << c.name;
    }
}

// Each row aims at one feature. In the clip row, for example, the circle reaches from y 35 to 105
// and the clip from 40 to 100, so 5 units are cut off at its top and bottom while its sides stay
// whole. The function at the end turns the case's name into the test's name, for which GoogleTest
// accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderAgainstRsvg,
    ::testing::Values(
        RenderCase{"shapes",
                   "<rect x=\"10\" y=\"10\" width=\"60\" height=\"40\"/>"
                   "<circle cx=\"120\" cy=\"40\" r=\"30\"/><ellipse cx=\"60\" cy=\"120\" rx=\"40\" ry=\"20\"/>"
                   "<line x1=\"10\" y1=\"180\" x2=\"190\" y2=\"150\"/>"
                   "<polyline points=\"120,100 150,130 180,100 190,140\"/><polygon points=\"110,190 140,160 170,190\"/>"
                   "<path d=\"M10 70 C40 40 80 100 100 70 Q120 50 140 80\"/>",
                   false},
        RenderCase{"groups",
                   "<g transform=\"translate(40,30) rotate(20)\"><rect x=\"0\" y=\"0\" width=\"50\" height=\"30\"/>"
                   "<g transform=\"scale(1.5)\"><circle cx=\"60\" cy=\"40\" r=\"15\"/></g></g>"
                   "<rect x=\"20\" y=\"150\" width=\"150\" height=\"30\"/>",
                   false},
        RenderCase{"use",
                   "<defs><path id=\"star\" d=\"M20 0 L26 14 L40 14 L29 23 L33 38 L20 29 L7 38 L11 23 L0 14 L14 14 Z\"/></defs>"
                   "<use xlink:href=\"#star\" transform=\"translate(20,20)\"/>"
                   "<use xlink:href=\"#star\" transform=\"translate(100,90) scale(2)\"/>"
                   "<use xlink:href=\"#star\" x=\"120\" y=\"10\"/>"
                   "<rect x=\"5\" y=\"5\" width=\"10\" height=\"190\"/>",
                   false},
        RenderCase{"clip",
                   "<defs><clipPath id=\"c\"><rect x=\"40\" y=\"40\" width=\"80\" height=\"60\"/></clipPath></defs>"
                   "<circle cx=\"80\" cy=\"70\" r=\"35\" clip-path=\"url(#c)\"/>"
                   "<rect x=\"150\" y=\"150\" width=\"40\" height=\"40\"/>",
                   false},
        RenderCase{"gradient",
                   "<defs><linearGradient id=\"lg\" x1=\"0\" x2=\"1\"><stop offset=\"0\" stop-color=\"#FF0000\"/>"
                   "<stop offset=\"1\" stop-color=\"#0000FF\"/></linearGradient>"
                   "<radialGradient id=\"rg\" r=\"50%\"><stop offset=\"0\" stop-color=\"#00FF00\"/></radialGradient></defs>"
                   "<rect x=\"20\" y=\"20\" width=\"100\" height=\"50\" fill=\"url(#lg)\"/>"
                   "<circle cx=\"120\" cy=\"140\" r=\"40\" fill=\"url(#rg)\"/>",
                   false},
        RenderCase{"text",
                   "<text x=\"20\" y=\"80\" font-family=\"DejaVu Sans\" font-size=\"40px\">Cut Hi</text>", true}),
    [](const ::testing::TestParamInfo<RenderCase> &info) { return std::string(info.param.name); });

// A width and height of -1 ask for the content's own size; given ones are kept, and the content is
// scaled to fit and centred.
TEST(Render, SizeFollowsTheContentOrTheRequest)
{
    // Starts at a value no count can have, so the 1 expected below must come from the call.
    int count = -1;
    const QImage natural = DrawingImages::renderToImage(
        &count, page(400, 400, QStringLiteral("<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\"/>")),
        QStringLiteral("png"), -1, -1, nullptr, 0);
    // The rect decides, not the page of 400 x 400 around it.
    EXPECT_EQ(natural.size(), QSize(200, 100));
    EXPECT_EQ(count, 1);

    // 100 x 200 content in 300 x 300: scale 1.5, moved right by 50 content units.
    const QImage fitted = DrawingImages::renderToImage(
        nullptr, page(400, 400, QStringLiteral("<rect x=\"0\" y=\"0\" width=\"100\" height=\"200\"/>")),
        QStringLiteral("png"), 300, 300, nullptr, 0);
    ASSERT_EQ(fitted.size(), QSize(300, 300));
    // The 50 units to the left become 75 pixels at scale 1.5, and the content's 100 units become
    // 150 more, ending at 225.
    const QRect ink = boxOf(inkOf(fitted));
    EXPECT_NEAR(ink.left(), 75, 1);
    EXPECT_NEAR(ink.right(), 225, 1);
    EXPECT_NEAR(ink.top(), 0, 1);

    // Elements count even if they have nothing to show: the shapes here have no size or data, and
    // the group is empty. The svg root is not counted, as the single rect above gave 1.
    const QImage five = DrawingImages::renderToImage(
        &count, page(100, 100, QStringLiteral("<rect/><rect/><circle/><g/><path/>")), QStringLiteral("png"), 10, 10,
        nullptr, 0);
    EXPECT_EQ(count, 5);
}

// Fitting content to an image sets its width and height against the image's, so a level line, with
// no height, and a dot, with neither, are the edge cases. A requested size is met all the same;
// without one, the level line gives an image of height 0.
TEST(Render, ContentWithoutHeightOrWidthDoesNotDivideByZero)
{
    const QString flat = page(100, 100, QStringLiteral("<line x1=\"10\" y1=\"20\" x2=\"90\" y2=\"20\"/>"));
    const QImage requested = DrawingImages::renderToImage(nullptr, flat, QStringLiteral("png"), 100, 100, nullptr, 0);
    EXPECT_EQ(requested.size(), QSize(100, 100));
    const QImage natural = DrawingImages::renderToImage(nullptr, flat, QStringLiteral("png"), -1, -1, nullptr, 0);
    EXPECT_EQ(natural.height(), 0);
    const QString dot = page(100, 100, QStringLiteral("<line x1=\"10\" y1=\"20\" x2=\"10\" y2=\"20\"/>"));
    EXPECT_EQ(DrawingImages::renderToImage(nullptr, dot, QStringLiteral("png"), 50, 40, nullptr, 0).size(), QSize(50, 40));
}

TEST(Render, FrameIsDividedIntoNumberedColumns)
{
    // The frame takes the place of the content's extent: the rect is only 10 x 10, yet the image
    // covers the whole frame, with one pixel more each way, 90 x 41 for 89 x 40. It is passed by
    // address and has to come back unchanged.
    QRectF frame(0, 0, 89, 40);
    const QImage image = DrawingImages::renderToImage(
        nullptr, page(200, 200, QStringLiteral("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>")),
        QStringLiteral("png"), -1, -1, &frame, 3);
    ASSERT_EQ(image.size(), QSize(90, 41));
    EXPECT_EQ(frame, QRectF(0, 0, 89, 40));
    int redColumns = 0;
    // Row 20 runs below the rect, which ends at y 10, so the content cannot add to the count.
    // Three columns have two dividers between them, hence at least two red pixels.
    for (int x = 0; x < image.width(); ++x) {
        if (QColor(image.pixel(x, 20)) == QColor(Qt::red))
            ++redColumns;
    }
    EXPECT_GE(redColumns, 2);
    // With thirds of about 30 pixels, x 45 lies in the middle column, away from the dividers, and
    // shows the ground.
    EXPECT_EQ(QColor(image.pixel(45, 1)), QColor(Qt::white));
}

TEST(Render, SvgTextRendersAtItsDeclaredSize)
{
    EXPECT_EQ(DrawingImages::renderSvgTextToImage(QStringLiteral("<svg width=\"100\" height=\"50\"/>"), QStringLiteral("png")).size(),
              QSize(100, 50));
    // A millimetre becomes one pixel, so 210mm gives 210, not the 794 or so it would be at 96 dots
    // an inch.
    EXPECT_EQ(DrawingImages::renderSvgTextToImage(
                  QStringLiteral("<svg width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"/>"), QStringLiteral("png"))
                  .size(),
              QSize(210, 297));
    // A viewBox needs four numbers; with only three, the result is an empty image instead of one
    // at the declared size.
    EXPECT_TRUE(DrawingImages::renderSvgTextToImage(
                    QStringLiteral("<svg width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210\"/>"), QStringLiteral("png"))
                    .size()
                    .isEmpty());
    // The same empty drawing in two formats: JPEG has no transparency, so its ground must be
    // filled with white, while the PNG's ground stays clear.
    const QImage jpg = DrawingImages::renderSvgTextToImage(QStringLiteral("<svg width=\"10\" height=\"10\"/>"), QStringLiteral("jpg"));
    EXPECT_EQ(QColor(jpg.pixel(5, 5)), QColor(Qt::white));
    const QImage png = DrawingImages::renderSvgTextToImage(QStringLiteral("<svg width=\"10\" height=\"10\"/>"), QStringLiteral("png"));
    EXPECT_EQ(qAlpha(png.pixel(5, 5)), 0);
}

namespace {
// Encodes a red picture of 20 x 10 in memory, so the export test needs no picture file. A buffer
// has no file ending to tell the format by, so the format is named in the call.
QString pngDataUri()
{
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}
} // namespace

TEST(Render, ExportedImageNamesStayInsideTheFolderAndNeverOverwrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CSVGDocument doc;
    const QString href = pngDataUri();
    // Puts an image element with the given id under the root and updates its matrix once it is in
    // the tree. The cast gives null for any other element type, which the assertion after the
    // three calls catches.
    auto makeImage = [&](const QString &id) {
        CSVGElement *e = doc.createElement(QStringLiteral("image"));
        e->setAttribute(QStringLiteral("x"), QStringLiteral("0"), true);
        e->setAttribute(QStringLiteral("y"), QStringLiteral("0"), true);
        e->setAttribute(QStringLiteral("width"), QStringLiteral("20"), true);
        e->setAttribute(QStringLiteral("height"), QStringLiteral("10"), true);
        e->setAttribute(QStringLiteral("xlink:href"), href, true);
        e->setAttribute(QStringLiteral("id"), id, true);
        doc.rootElement()->addChild(e, true, false);
        e->updateMatrix(nullptr, false);
        return dynamic_cast<CSVGElementImage *>(e);
    };
    CSVGElementImage *plain = makeImage(QStringLiteral("image_1"));
    CSVGElementImage *evil = makeImage(QStringLiteral("../../escape/x"));
    CSVGElementImage *nameless = makeImage(QString());
    ASSERT_TRUE(plain && evil && nameless);

    // The id names the file as long as that name is free. The second export finds image_1.png
    // taken and puts _1 after the id, leaving the first file as it was.
    const QString first = DrawingImages::exportClippedImage(&doc, plain, folder);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("image_1.png"));
    const QString again = DrawingImages::exportClippedImage(&doc, plain, folder);
    EXPECT_EQ(QFileInfo(again).fileName(), QStringLiteral("image_1_1.png"));
    // An id that reads as a path and an empty id must both still give a file directly in the
    // folder. Comparing the parent folders would show any slash of the id that got into the path,
    // and the name may not begin with a dot.
    for (CSVGElementImage *image : {evil, nameless}) {
        const QString path = DrawingImages::exportClippedImage(&doc, image, folder);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath()) << path.toStdString();
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith(QLatin1Char('.')));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape"))));
    EXPECT_EQ(QImage(first).size(), QSize(20, 10));

    // A folder that cannot be written to is reported, not passed over.
    EXPECT_TRUE(DrawingImages::exportClippedImage(&doc, plain, dir.filePath(QStringLiteral("missing/deeper"))).isEmpty());

    doc.selectElement(plain, QColor(Qt::green));
    doc.selectElement(evil, QColor(Qt::green));
    // In a new folder the name image_1.png is free again, so it comes without a number. The
    // nameless image is not selected, hence 2.
    const QString second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(second));
    EXPECT_EQ(DrawingImages::printSelectedImages(&doc, second), 2);
    EXPECT_TRUE(QFileInfo::exists(QDir(second).filePath(QStringLiteral("image_1.png"))));
}

// A drawing keeps its true size in other SVG viewers after its page changes:
// rsvg-convert draws the written text at one pixel a millimetre where the
// canvas's own renderer draws it, and at the declared size.
TEST(Render, WrittenDrawingKeepsItsSizeAfterThePageChanges)
{
    if (rsvgConvert().isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QStringLiteral("<rect x=\"100\" y=\"100\" width=\"500\" height=\"200\"/>")), false));
    // Only the page changes; the rect stays at 100, 100. The written size and viewBox have to
    // follow the page together, or another viewer would scale the rect.
    doc.setPageRect(QRectF(0, 0, 3000, 610));
    const QString text = doc.toSvgText();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("page.svg"));
    const QString out = dir.filePath(QStringLiteral("page.png"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    QProcess p;
    // 25.4 dots an inch: one pixel a millimetre.
    p.start(rsvgConvert(), {QStringLiteral("-d"), QStringLiteral("25.4"), QStringLiteral("-p"), QStringLiteral("25.4"),
                            QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), out, in});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QImage theirs(out);
    // At one pixel a millimetre the image has the page's measures, which shows that the size is
    // written in real units.
    ASSERT_EQ(theirs.size(), QSize(3000, 610)) << text.left(300).toStdString();

    const QImage ours = DrawingImages::renderSvgTextToImage(text, QStringLiteral("png"));
    ASSERT_EQ(ours.size(), QSize(3000, 610));
    // Dark pixels: rsvg's page is white, ours transparent.
    auto darkBox = [](const QImage &image) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QRect box;
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb c = argb.pixel(x, y);
                // Both conditions are needed: a fully transparent pixel can read as black, so the
                // alpha keeps out our ground, and the grey value keeps out rsvg's white page.
                if (qAlpha(c) > 64 && qGray(c) < 128)
                    box = box.united(QRect(x, y, 1, 1));
            }
        }
        return box;
    };
    const QRect a = darkBox(ours), b = darkBox(theirs);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // The rect covers x 100 to 600 and y 100 to 300, so its last pixels are 599 and 299. First
    // rsvg's box is held to these numbers, then ours to rsvg's.
    EXPECT_NEAR(b.left(), 100, 2);
    EXPECT_NEAR(b.top(), 100, 2);
    EXPECT_NEAR(b.right(), 599, 2);
    EXPECT_NEAR(b.bottom(), 299, 2);
    EXPECT_NEAR(a.left(), b.left(), 2);
    EXPECT_NEAR(a.top(), b.top(), 2);
    EXPECT_NEAR(a.right(), b.right(), 2);
    EXPECT_NEAR(a.bottom(), b.bottom(), 2);
}

// A preview holds the whole drawing wherever it lies on the page: a
// thumbnail of shapes and text far from the origin shows all of them.
TEST(Render, PreviewHoldsContentAwayFromTheOrigin)
{
    const QString body = QStringLiteral("<rect x=\"1000\" y=\"500\" width=\"500\" height=\"200\"/>"
                                        "<text x=\"1600\" y=\"650\" font-family=\"DejaVu Sans\" font-size=\"100\">Dravo</text>");
    // Fitted to the page instead of the content, the drawing would shrink by 15000 / 300 = 50, and
    // the rect would cover only x 20 to 30; the limits below tell the two apart.
    const QImage thumbnail = DrawingImages::renderToImage(nullptr, page(15000, 1520, body), QStringLiteral("png"), 300, 300,
                                                          nullptr, 0);
    ASSERT_EQ(thumbnail.size(), QSize(300, 300));
    const QVector<QPoint> ink = inkOf(thumbnail);
    ASSERT_FALSE(ink.isEmpty());
    const QRect box = boxOf(ink);
    // The content is wider than high: it spans the image's width, the text's
    // last letter at its right edge.
    EXPECT_LE(box.left(), 2);
    // A text measured much wider than it is painted would leave a gap here, and one fitted to the
    // page would end far to the left.
    EXPECT_GE(box.right(), 290);
}
