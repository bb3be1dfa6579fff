// The conversion of SVG files: document walk, options, framing, no-path failure.
#include "plot/HpglOutput.h"
#include "PlotTestSupport.h"

#include "svg/CSVGDocument.h"
#include "svg/CSVGElement.h"

#include <QCommandLineParser>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The first item stands for the program name. Cases append their own options, and the later of two
// equal ones wins: --overcut=2.5 after --overcut=0 gives 2.5.
const QStringList kPlain{"dravo",         "--overcut=0", "--toolOffset=0", "--precut=false",
                         "--force=0",     "--speed=0",   "--windowcutting=false"};

// Goes through a real file. The options must be parsed before encode() is called, and the
// temporary directory has to live until encode() has read the drawing.
QByteArray convert(const QByteArray &svg, QStringList arguments = kPlain)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "drawing.svg", svg);
    HpglOutput output;
    QCommandLineParser parser;
    output.parseOptions(parser, arguments);
    return output.encode(path);
}

// The same conversion of the drawing read into memory: its outlines go to
// the encoder as they are, with the options set as values.
QByteArray convertInMemory(const QByteArray &svg, QStringList arguments = kPlain)
{
    // No file and no command-line parser take part; the options come from HpglOptions::parse and
    // are handed over with setOptions. The job must still equal the one from convert().
    CSVGDocument document;
    document.loadFromText(QString::fromUtf8(svg), false);
    HpglOutput output;
    output.setOptions(HpglOptions::parse(arguments));
    return output.encode(document);
}

} // namespace

// One drawing with the options it adds to kPlain and the complete job text expected, frame
// included. Both parameterised tests below run the same rows, so the two ways of converting cannot
// drift apart unnoticed.
struct OutputCase
{
    const char *name;
    QByteArray svg;
    QStringList extra;
    QByteArray job;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutputCase and not move into the unnamed one above.
void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.name;
}

class HpglOutputJobs : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(HpglOutputJobs, JobText)
{
    const OutputCase &c = GetParam();
    // Compared as std::string, which GoogleTest prints as readable text when the jobs differ.
    EXPECT_EQ(convert(c.svg, kPlain + c.extra).toStdString(), c.job.toStdString()) << c.name;
}

TEST_P(HpglOutputJobs, SameJobFromTheDrawingInMemory)
{
    const OutputCase &c = GetParam();
    EXPECT_EQ(convertInMemory(c.svg, kPlain + c.extra).toStdString(), c.job.toStdString()) << c.name;
}

// The coordinates follow from 40 units per millimetre on a page 100 mm high: the inner square
// starts at (12,12), which is 480 and (100 - 12) * 40 = 3520.
INSTANTIATE_TEST_SUITE_P(
    Drawings, HpglOutputJobs,
    ::testing::Values(
        OutputCase{"rectangle", svgPage(200, 100, R"svg(<rect x="10" y="10" width="10" height="10"/>)svg"), {},
                   "IN;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600;SP0;PU0,0;IN; "},
        // 2.5 mm of overcut is 377.9528 units along the first edge.
        OutputCase{"overcut", svgPage(200, 100, R"svg(<rect x="10" y="10" width="10" height="10"/>)svg"), {"--overcut=2.5"},
                   "IN;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600,778,3600;SP0;PU0,0;IN; "},
        OutputCase{"force and speed",
                   svgPage(200, 100, R"svg(<rect x="10" y="10" width="10" height="10"/>)svg"),
                   {"--force=30", "--speed=15"},
                   "IN;FS30;VS15;PU;SP1;PU400,3600;PD800,3600,800,3200,400,3200,400,3600;SP0;PU0,0;IN; "},
        OutputCase{"document order",
                   svgPage(200, 100,
                           R"svg(<polyline points="10,10 20,10"/><g><line x1="30" y1="10" x2="30" y2="20"/></g>)svg"),
                   {},
                   "IN;PU;SP1;PU400,3600;PD800,3600;PU1200,3600;PD1200,3200;SP0;PU0,0;IN; "},
        // Every sub-path of a shape is cut, the one inside the other first.
        OutputCase{"every sub-path, the inner first",
                   svgPage(200, 100, R"svg(<path d="M 10 10 h 10 v 10 h -10 Z M 12 12 h 2 v 2 h -2 Z"/>)svg"), {},
                   "IN;PU;SP1;PU480,3520;PD560,3520,560,3440,480,3440,480,3520;"
                   "PU400,3600;PD800,3600,800,3200,400,3200,400,3600;SP0;PU0,0;IN; "}),
    [](const auto &info) {
        // Test names may hold just letters, digits and underscores and must be unique, so other
        // characters are replaced: "force and speed" becomes "force_and_speed". Two row names that
        // differ in punctuation alone would clash.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(HpglOutput, DrawingsWithoutPathsFailWithTheGbkMessage)
{
    // The failure text is carried as GBK bytes in what(), so the expected text is converted from
    // UTF-8 before it is compared byte by byte.
    const QByteArray expected = QTextCodec::codecForName("GBK")->fromUnicode(
        QString::fromUtf8("没有找到路径。请将对象转换为路径。"));
    ASSERT_EQ(HpglOutput::noPathMessage(), expected);

    // An empty page, empty nested groups, a rectangle without size, text that is no XML and XML
    // that breaks off: all must end in the same message.
    const QByteArray drawings[] = {
        svgPage(200, 100, ""),
        svgPage(200, 100, "<g><g/></g>"),
        svgPage(200, 100, R"svg(<rect x="10" y="10" width="0" height="0"/>)svg"),
        "this is not an SVG file",
        "<svg><rect x=",
    };
    for (const QByteArray &svg : drawings) {
        try {
            convert(svg);
            // Records the failure and goes on, so the remaining drawings are still tried.
            ADD_FAILURE() << "no failure for " << svg.constData();
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QByteArray(e.what()), expected) << svg.constData();
        }
    }

    HpglOutput output;
    // For a missing file the type of the exception is checked, not its message.
    EXPECT_THROW(output.encode(QStringLiteral("/nonexistent/drawing.svg")), std::runtime_error);
}

TEST(HpglOutput, ParseKeepsItsOwnRecordAndMirrorsTheProcessWideOne)
{
    HpglOutput first;
    QCommandLineParser p1;
    // The file name stands between the options, and those after it must still be read.
    first.parseOptions(p1, {"dravo", "--overcut=3.5", "drawing.svg", "--windowcutting=true", "--CuttingLength=20"});
    EXPECT_EQ(first.options().overcut, 3.5);
    EXPECT_TRUE(first.options().windowcutting);
    EXPECT_EQ(HpglOptions::shared().overcut, 3.5);

    HpglOutput second;
    QCommandLineParser p2;
    // Names no window option, so windowcutting falls back to its default instead of keeping what
    // the first parser read.
    second.parseOptions(p2, {"dravo", "--overcut=0.5"});
    EXPECT_EQ(second.options().overcut, 0.5);
    EXPECT_FALSE(second.options().windowcutting);
    // The first conversion still encodes with what it parsed.
    EXPECT_EQ(first.options().overcut, 3.5);
    // The shared record follows the latest parse, while each HpglOutput goes on with its own
    // options.
    EXPECT_EQ(HpglOptions::shared().overcut, 0.5);
    HpglOptions::setShared(HpglOptions());
}

TEST(HpglOutput, StartUpLoadsRunAndGapFromTheSettings)
{
    // Starts from a known record, as earlier conversions in this process may have left their
    // options in the shared one.
    HpglOptions::setShared(HpglOptions());
    {
        // The inner scope matters: the QSettings object writes its values out when it is
        // destroyed, before the start-up code reads them.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "BRIVANTO", "BRIVANTO");
        s.setValue("hpgl/CuttingLength", 35);
        s.setValue("hpgl/CuttingGap", 0.75);
    }
    HpglOutput::loadStartupOptions();
    EXPECT_EQ(HpglOptions::shared().CuttingLength, 35.0);
    EXPECT_EQ(HpglOptions::shared().CuttingGap, 0.75);
    // Nothing else of the record changes at start-up.
    EXPECT_EQ(HpglOptions::shared().overcut, HpglOptions().overcut);

    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "BRIVANTO", "BRIVANTO");
        // Removes the whole hpgl group, so the second load finds no stored run or gap.
        s.remove("hpgl");
    }
    // The built-in defaults: 20 and 0.2.
    HpglOutput::loadStartupOptions();
    EXPECT_EQ(HpglOptions::shared().CuttingLength, 20.0);
    EXPECT_EQ(HpglOptions::shared().CuttingGap, 0.2);
    HpglOptions::setShared(HpglOptions());
}

TEST(HpglOutput, GroupsAreWalkedThroughTheirChildrenWithTheirTransform)
{
    // The group's own path holds its children's: walking it too would cut
    // every child twice.
    EXPECT_EQ(convert(svgPage(200, 100,
                              R"svg(<g transform="translate(50,0)"><rect x="10" y="10" width="10" height="10"/></g>)svg"))
                  .toStdString(),
              "IN;PU;SP1;PU2400,3600;PD2800,3600,2800,3200,2400,3200,2400,3600;SP0;PU0,0;IN; ");
}

TEST(HpglOutput, EachConversionFlattensWithTheThresholdStoredAtItsStart)
{
    // The threshold is read once per conversion, not per shape: a value
    // written between two conversions still steers the next one.
    CSVGDocument document;
    document.loadFromText(QString::fromLatin1(svgPage(200, 100, R"svg(<circle cx="50" cy="50" r="40"/>)svg")), false);
    // Flattens the same document anew on each call and counts the points of its first outline, or
    // gives 0 if there is none.
    const auto pointCount = [&document] {
        const QVector<QPolygonF> outlines = HpglOutput::collectOutlines(document);
        return outlines.isEmpty() ? 0 : outlines.first().size();
    };
    const int fine = pointCount();
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "BRIVANTO", "BRIVANTO");
        // A far larger threshold lets the curves be replaced by fewer, longer lines.
        s.setValue("hpgl/BezierFlatteningThreshold", 50.0);
    }
    const int coarse = pointCount();
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "BRIVANTO", "BRIVANTO");
        s.remove("hpgl/BezierFlatteningThreshold");
    }
    // The factor 4 leaves room for changes in the flattening while still proving that the stored
    // value was used; the lower bound of 5 keeps the coarse outline from collapsing.
    EXPECT_GT(fine, 4 * coarse);
    EXPECT_GE(coarse, 5);
    // With the key removed the first count must return, so the coarse run has left nothing behind
    // in the document.
    EXPECT_EQ(pointCount(), fine);
}
