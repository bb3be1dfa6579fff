// Small real-world files read, written, read and written again: the two writes agree, every
// text keeps its characters, and rsvg-convert draws the saved file as it draws the original.
#include "svg/CSVGDocument.h"
#include "svg/DocumentWriter.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {
// A file added here goes through both tests, so it has to draw something besides its text
// elements, which the rsvg test hides before it asks for inked pixels.
const char *const kFixtures[] = {"inkscape-text.svg", "flowroot.svg", "viewbox-only.svg", "gradients-classes.svg",
                                 "comments-cdata.svg"};

QString fixturePath(const char *name)
{
    // DRAVO_SOURCE_DIR has to be a string literal, since the compiler joins it to the path beside
    // it.
    return QStringLiteral(DRAVO_SOURCE_DIR "/tests/svg/fixtures/") + QString::fromLatin1(name);
}

// Gives a null string when the file cannot be opened, so a caller that checks isEmpty() catches a
// missing file and an empty one alike.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One element that carries text, with all characters of its subtree (CDATA included).
struct TextOf {
    QString tag;
    QString characters;
    bool preserved;
};

// The texts of a drawing in document order; the model's own line elements are transparent.
QVector<TextOf> textsOf(const QString &svg)
{
    static const QStringList textTags = {"text", "tspan", "flowPara", "flowSpan", "title", "desc", "style", "script"};
    QVector<TextOf> texts;
    // Both lists work as stacks with one entry per open element; they must grow and shrink
    // together, or characters land in the wrong text.
    QVector<int> open;         // index into texts per open element, -1 for others
    QVector<bool> preserving;  // as the model reads it: inside a text with xml:space="preserve"
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString tag = xml.name().toString();
            // Only a text element switches this on, and everything nested in it inherits it; an
            // xml:space="default" further inside does not switch it off again.
            const bool preserve = (!preserving.isEmpty() && preserving.last()) ||
                (tag == QLatin1String("text") &&
                 xml.attributes().value(QStringLiteral("xml:space")) == QLatin1String("preserve"));
            preserving.append(preserve);
            if (textTags.contains(tag)) {
                texts.append({tag, QString(), preserve});
                open.append(texts.size() - 1);
            } else {
                // Elements outside the list still take a place, so that each end tag removes its
                // own entry. Characters inside them go on to the text elements around them.
                open.append(-1);
            }
        } else if (xml.isEndElement()) {
            open.removeLast();
            preserving.removeLast();
        } else if (xml.isCharacters()) {
            // Characters count for every open text element, not just the innermost: in
            // <text>a<tspan>b</tspan></text> the text collects "ab" and the tspan "b". A run that
            // moves out of its tspan therefore shows up even if the whole text reads the same.
            for (int index : open) {
                if (index >= 0)
                    texts[index].characters += xml.text();
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

// Outside a preserved text the reader drops leading blanks and layout white space; what
// remains must read the same with blanks collapsed, as a viewer shows it.
QString shown(const TextOf &t)
{
    // simplified() also trims the ends, so "  a \n b " and "a b" compare as equal here, while a
    // preserved text must match blank for blank.
    return t.preserved ? t.characters : t.characters.simplified();
}

class Fidelity : public ::testing::TestWithParam<const char *>
{
};

// Returns the path of the PNG drawn, or an empty string on failure, with what the converter
// printed in error. The name keeps two renderings in one directory apart; the style sheet is
// shared, written by the first call and found by the second.
QString renderWithRsvg(const QString &svg, const QTemporaryDir &dir, const QString &name, QString *error)
{
    const QString in = dir.filePath(name + QStringLiteral(".svg"));
    const QString out = dir.filePath(name + QStringLiteral(".png"));
    const QString css = dir.filePath(QStringLiteral("hide-text.css"));
    QFile cssFile(css);
    // Texts are written with the model's own line elements, which other programs do not draw.
    if (!cssFile.exists() && cssFile.open(QIODevice::WriteOnly))
        cssFile.write("text { display: none !important }\n");
    cssFile.close();
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(svg.toUtf8());
    // Closing writes out what is still buffered, before another process reads the file.
    f.close();
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")),
            {QStringLiteral("-s"), css, QStringLiteral("-o"), out, in});
    p.waitForFinished(60000);
    *error = QString::fromUtf8(p.readAllStandardError());
    // An exit code means something only after a normal exit, so both are checked.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? out : QString();
}

// Two saves could agree and still have lost the same text, so the characters are also compared
// with those of the original file.
TEST_P(Fidelity, TwoSavesAgreeAndEveryTextKeepsItsCharacters)
{
    const QString path = fixturePath(GetParam());
    const QString original = readFile(path);
    ASSERT_FALSE(original.isEmpty()) << path.toStdString();

    CSVGDocument doc;
    ASSERT_TRUE(doc.openFile(path));
    const QString first = doc.toSvgText();
    // Catches a save that itself changes the drawing, before the text is read back into another
    // one.
    EXPECT_EQ(doc.toSvgText(), first) << "a second save of the same drawing differs";
    CSVGDocument back;
    back.loadFromText(first, false);
    const QString second = back.toSvgText();
    EXPECT_EQ(second, first) << first.toStdString();

    const QVector<TextOf> before = textsOf(original);
    const QVector<TextOf> after = textsOf(first);
    // Has to stop the test on a mismatch, because the loop below uses the indexes of one list on
    // the other.
    ASSERT_EQ(after.size(), before.size()) << first.toStdString();
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after.at(i).tag, before.at(i).tag);
        EXPECT_EQ(shown(after.at(i)), shown(before.at(i))) << before.at(i).tag.toStdString() << " #" << i;
    }
}

TEST_P(Fidelity, RsvgDrawsTheSavedFileAsTheOriginal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const QString path = fixturePath(GetParam());
    CSVGDocument doc;
    ASSERT_TRUE(doc.openFile(path));
    const QString saved = DocumentWriter::declaration() + QLatin1Char('\n') + doc.serialize();

    QTemporaryDir dir;
    QString error;
    const QString theirs = renderWithRsvg(readFile(path), dir, QStringLiteral("original"), &error);
    ASSERT_FALSE(theirs.isEmpty()) << error.toStdString();
    const QString ours = renderWithRsvg(saved, dir, QStringLiteral("saved"), &error);
    ASSERT_FALSE(ours.isEmpty()) << error.toStdString() << saved.toStdString();
    const QImage a = QImage(theirs).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(ours).convertToFormat(QImage::Format_ARGB32);
    // The loop reads both images at the coordinates of the first, so unequal sizes have to end the
    // test here.
    ASSERT_EQ(b.size(), a.size()) << "the saved file shows another page size";
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Counted in the original's picture alone: two blank pictures would agree at each
            // pixel and prove nothing.
            if (qAlpha(p) > 0)
                ++inked;
            // Each channel may be off by one step, as rounding can cause: 200 against 201 passes,
            // 200 against 202 counts. A pixel counts once, however many channels differ.
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
                ++differing;
        }
    }
    EXPECT_GT(inked, 0) << "the fixture draws nothing to compare";
    EXPECT_EQ(differing, 0) << saved.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Fidelity, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // "flowroot.svg" becomes "flowroot_svg". Two fixtures whose names
                                 // differ only in these characters would clash.
                                 if (c == '-' || c == '.')
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
