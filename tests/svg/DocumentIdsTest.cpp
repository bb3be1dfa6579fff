// The document's ids as a part of their own: what they find, which ids count as
// used, and that new ids never repeat one the drawing used.
#include "svg/CSVGDocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {
CSVGElement *addRect(CSVGDocument &doc, const QString &id = QString())
{
    CSVGElement *e = doc.createElement(QStringLiteral("rect"));
    doc.rootElement()->appendChild(e, false);
    if (!id.isNull())
        e->setAttribute(QStringLiteral("id"), id, false);
    return e;
}

// The rectangles' markup written as a file of dir, opened into doc.
bool opened(CSVGDocument &doc, const QTemporaryDir &dir, const QByteArray &rects)
{
    const QString path = dir.filePath(QStringLiteral("ids.svg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<svg width=\"100\" height=\"100\">\n" + rects + "</svg>\n");
    file.close();
    return doc.openFile(path);
}
} // namespace

// An id held now, one held before a rename, one an element held until it was removed
// and one an import asked for by name are all used: no new id takes any of them.
TEST(DocumentIds, NewIdsNeverRepeatAUsedOne)
{
    CSVGDocument doc;
    DocumentIds &ids = doc.ids();
    CSVGElement *held = addRect(doc, QStringLiteral("rect_0"));
    CSVGElement *renamed = addRect(doc, QStringLiteral("rect_1"));
    renamed->setAttribute(QStringLiteral("id"), QStringLiteral("other"), false);
    CSVGElement *removed = addRect(doc, QStringLiteral("rect_2"));
    doc.rootElement()->removeChild(removed, false);
    delete removed;
    // Generated ids count too (each element is numbered when made), so the new ones
    // are checked against the whole set, not against fixed numbers.
    const QSet<QString> usedBefore = ids.usedIds();
    ids.setCounter(0);
    const QString named = ids.newUnique(QStringLiteral("rect"));
    EXPECT_TRUE(named.startsWith(QLatin1String("rect_"))) << named.toStdString();
    EXPECT_FALSE(usedBefore.contains(named)) << named.toStdString();
    const QByteArray namedId = named.toLatin1();
    struct Case {
        const char *id;
        bool used;
        CSVGElement *element;
    } cases[] = {
        {"rect_0", true, held}, {"rect_1", true, nullptr}, {"other", true, renamed},
        {"rect_2", true, nullptr}, {namedId.constData(), true, nullptr}, {"rect_999", false, nullptr},
    };
    const QSet<QString> used = ids.usedIds();
    for (const Case &c : cases) {
        EXPECT_EQ(ids.isUsed(QLatin1String(c.id)), c.used) << c.id;
        EXPECT_EQ(used.contains(QLatin1String(c.id)), c.used) << c.id;
        EXPECT_EQ(ids.element(QLatin1String(c.id)), c.element) << c.id;
        EXPECT_EQ(doc.getElementById(QLatin1String(c.id)), c.element) << c.id;
    }
    ids.setCounter(0);
    const QString first = ids.generate(QStringLiteral("rect"));
    const QString second = ids.generate(QStringLiteral("rect"));
    EXPECT_FALSE(used.contains(first)) << first.toStdString();
    EXPECT_FALSE(used.contains(second)) << second.toStdString();
    EXPECT_NE(first, second);
    // An id entered moves the drawing's counter past its number.
    ids.setCounter(0);
    held->setAttribute(QStringLiteral("id"), QStringLiteral("rect_40"), false);
    EXPECT_EQ(ids.counter(), 41);
    EXPECT_EQ(ids.newUnique(QStringLiteral("g")), QStringLiteral("g_41"));
}

// Each new element gets "<tag>_<number>" from the process-wide counter, never an id
// the table holds, and the lookup follows the element through renames and removal.
TEST(DocumentIds, GeneratedIdsAreFreshAndTheLookupFollowsTheElement)
{
    CSVGDocument doc;
    DocumentIds &ids = doc.ids();
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        CSVGElement *e = addRect(doc);
        const QString id = e->getId();
        EXPECT_TRUE(id.startsWith(QLatin1String("rect_"))) << id.toStdString();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        EXPECT_EQ(ids.element(id), e);
        EXPECT_TRUE(ids.holdsUnder(e, id));
    }
    CSVGElement *e = addRect(doc);
    const QString generated = e->getId();
    const quint64 before = ids.generation();
    e->setAttribute(QStringLiteral("id"), QStringLiteral("mine"), false);
    EXPECT_GT(ids.generation(), before);
    EXPECT_EQ(ids.element(QStringLiteral("mine")), e);
    EXPECT_EQ(ids.element(generated), nullptr);
    EXPECT_FALSE(ids.holdsUnder(e, generated));
    EXPECT_TRUE(ids.isUsed(generated));
    doc.unregisterElement(e);
    EXPECT_EQ(ids.element(QStringLiteral("mine")), nullptr);
    EXPECT_TRUE(ids.isUsed(QStringLiteral("mine")));
    // While registration is off (a copy being written) nothing enters.
    ids.setRegistrationOn(false);
    CSVGElement *quiet = addRect(doc, QStringLiteral("quiet"));
    ids.setRegistrationOn(true);
    EXPECT_EQ(ids.element(QStringLiteral("quiet")), nullptr);
    EXPECT_EQ(quiet->getId(), QStringLiteral("quiet"));
}

// While a file is read an element's generated id waits for its start tag: one the file
// replaces is entered nowhere but counts as used; one it does not replace is entered
// when the next element is made or the reading ends.
TEST(DocumentIds, ReadingDefersGeneratedIdsToTheStartTag)
{
    CSVGDocument doc;
    DocumentIds &ids = doc.ids();
    ids.setDefersGenerated(true);
    CSVGElement *replaced = doc.createElement(QStringLiteral("rect"));
    EXPECT_TRUE(replaced->getId().isEmpty());
    replaced->setAttribute(QStringLiteral("id"), QStringLiteral("fromFile"), false);
    CSVGElement *kept = doc.createElement(QStringLiteral("circle"));
    EXPECT_TRUE(kept->getId().isEmpty());
    ids.settlePending();
    ids.setDefersGenerated(false);
    EXPECT_EQ(ids.element(QStringLiteral("fromFile")), replaced);
    EXPECT_TRUE(kept->getId().startsWith(QLatin1String("circle_")));
    EXPECT_EQ(ids.element(kept->getId()), kept);
    // The id the file replaced is "rect_<n>" for a number no other element holds.
    int usedRects = 0;
    for (const QString &id : ids.usedIds()) {
        if (id.startsWith(QLatin1String("rect_")))
            ++usedRects;
    }
    EXPECT_EQ(usedRects, 1);
    EXPECT_EQ(ids.element(QStringLiteral("rect_") + kept->getId().mid(7)), nullptr);
    delete replaced;
    delete kept;
}

// Emptying the drawing empties the table and forgets the used ids; the lookup of
// an element kept from before finds nothing.
TEST(DocumentIds, ANewDrawingStartsWithNoIds)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg><rect id=\"a\" width=\"1\" height=\"1\"/></svg>"), false));
    CSVGElement *a = doc.getElementById(QStringLiteral("a"));
    ASSERT_TRUE(a);
    const quint64 before = doc.ids().generation();
    ASSERT_TRUE(doc.loadFromText(QStringLiteral("<svg><rect id=\"b\" width=\"1\" height=\"1\"/></svg>"), false));
    EXPECT_GT(doc.ids().generation(), before);
    EXPECT_EQ(doc.ids().element(QStringLiteral("a")), nullptr);
    EXPECT_FALSE(doc.ids().isUsed(QStringLiteral("a")));
    EXPECT_TRUE(doc.ids().isUsed(QStringLiteral("b")));
}

// A table sized ahead for a drawing keeps what it held and finds every element entered
// after, whether the room asked for was too little, enough or far too much.
TEST(DocumentIds, TableSizedAheadKeepsAndFindsEveryElement)
{
    for (const std::size_t expected : {std::size_t(0), std::size_t(100), std::size_t(3000), std::size_t(40000)}) {
        CSVGDocument doc;
        std::vector<CSVGElement *> made;
        for (int i = 0; i < 50; ++i)
            made.push_back(addRect(doc, QStringLiteral("before%1").arg(i)));
        doc.ids().expect(expected, expected / 2);
        for (int i = 0; i < 3000; ++i)
            made.push_back(addRect(doc, i % 2 ? QStringLiteral("after%1").arg(i) : QString()));
        for (CSVGElement *e : made) {
            ASSERT_FALSE(e->getId().isEmpty());
            EXPECT_EQ(doc.getElementById(e->getId()), e) << expected << " " << e->getId().toStdString();
        }
        EXPECT_EQ(doc.getElementById(QStringLiteral("after0")), nullptr);
    }
}

// A file opened enters each element under the id it gives, or under one made for it that
// no id the file gives repeats; the ids made and replaced by the file's own stay used.
TEST(DocumentIds, FileOpenedEntersEveryElement)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += i % 3 ? "<rect id=\"r" + QByteArray::number(i) + "\" width=\"1\" height=\"1\"/>\n"
                      : QByteArray("<rect width=\"1\" height=\"1\"/>\n");
    CSVGDocument doc;
    ASSERT_TRUE(opened(doc, dir, text)) << doc.lastError().toStdString();
    const QVector<CSVGElement *> &rects = doc.rootElement()->children();
    ASSERT_EQ(rects.size(), 2000);
    QSet<QString> seen;
    for (int i = 0; i < rects.size(); ++i) {
        const QString id = rects.at(i)->getId();
        if (i % 3) {
            EXPECT_EQ(id, QStringLiteral("r%1").arg(i));
        }
        EXPECT_EQ(doc.getElementById(id), rects.at(i)) << id.toStdString();
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
    }
    // The ids held, and those made for the 1,333 shapes with their own, which they replaced.
    const QSet<QString> used = doc.ids().usedIds();
    EXPECT_TRUE(used.contains(seen));
    EXPECT_TRUE(used.contains(doc.rootElement()->getId()));
    int replaced = 0;
    for (const QString &id : used)
        replaced += id.startsWith(QLatin1String("rect_")) && !seen.contains(id);
    EXPECT_EQ(replaced, 1333);
}

namespace {
// A script of ids entered, repeated, changed and dropped, with the table asked
// between; every answer, as element numbers and flags.
std::vector<int> answersOfScript(bool reading)
{
    CSVGDocument doc;
    DocumentIds &ids = doc.ids();
    ids.setDefersGenerated(reading);
    std::vector<CSVGElement *> made;
    std::vector<int> answers;
    const auto numberOf = [&made](const CSVGElement *e) {
        const auto at = std::find(made.begin(), made.end(), e);
        return e ? int(at - made.begin()) : -1;
    };
    for (int i = 0; i < 60; ++i) {
        // From the 25th on, each id repeats one entered before: the later element takes it.
        CSVGElement *e = addRect(doc, QStringLiteral("s%1").arg(i % 25));
        ids.settlePending();
        made.push_back(e);
        if (i == 20 || i == 41)
            answers.push_back(numberOf(ids.element(QStringLiteral("s3"))));
        if (i == 30) {
            made[28]->setAttribute(QStringLiteral("id"), QStringLiteral("renamed"), false);
            doc.rootElement()->removeChild(made[29], false);
            delete made[29];
            made[29] = nullptr;
        }
        if (i == 45)
            answers.push_back(ids.holdsUnder(made[44], QStringLiteral("s19")));
    }
    // Many more, with no question between: entered together, out of their order.
    for (int i = 0; i < 3000; ++i) {
        CSVGElement *e = addRect(doc, QStringLiteral("b%1").arg(i % 1000));
        ids.settlePending();
        made.push_back(e);
    }
    for (int i = 0; i < 1000; i += 7)
        answers.push_back(numberOf(ids.element(QStringLiteral("b%1").arg(i))));
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        answers.push_back(numberOf(ids.element(id)));
        answers.push_back(ids.isUsed(id));
    }
    answers.push_back(numberOf(ids.element(QStringLiteral("renamed"))));
    answers.push_back(ids.usedIds().contains(QStringLiteral("s4")));
    for (CSVGElement *e : made) {
        if (!e)
            continue;
        const QString held = e->getId();
        answers.push_back(ids.holdsUnder(e, held));
        answers.push_back(numberOf(doc.getElementById(held)));
    }
    ids.setDefersGenerated(false);
    for (CSVGElement *e : made)
        answers.push_back(e ? ids.holdsUnder(e, e->getId()) : -1);
    return answers;
}
} // namespace

// While a drawing is read, entries wait before they go into the table: every question
// asked meanwhile, and after, is answered as if they had gone in at once.
TEST(DocumentIds, EntriesHeldBackWhileReadingAnswerAsEnteredAtOnce)
{
    const std::vector<int> atOnce = answersOfScript(false);
    EXPECT_EQ(answersOfScript(true), atOnce);
    // The script's own answers: "s3" held by the first element of it, then by none
    // once the later one that took it over is renamed.
    ASSERT_GE(atOnce.size(), 2u);
    EXPECT_EQ(atOnce[0], 3);
    EXPECT_EQ(atOnce[1], -1);
}

// A large file whose ids repeat, far apart: the ids read are entered many at a time,
// and each id still goes to the last element that gives it.
TEST(DocumentIds, RepeatedIdsOfALargeFileGoToTheLastElement)
{
    constexpr int kShapes = 70000, kIds = 40000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray text;
    for (int i = 0; i < kShapes; ++i)
        text += "<rect id=\"c" + QByteArray::number(i % kIds) + "\" width=\"1\" height=\"1\"/>\n";
    CSVGDocument doc;
    ASSERT_TRUE(opened(doc, dir, text)) << doc.lastError().toStdString();
    const QVector<CSVGElement *> &rects = doc.rootElement()->children();
    ASSERT_EQ(rects.size(), kShapes);
    int wrong = 0;
    for (int k = 0; k < kIds; ++k) {
        const QString id = QStringLiteral("c%1").arg(k);
        const int last = k + kIds < kShapes ? k + kIds : k;
        wrong += doc.getElementById(id) != rects.at(last);
        wrong += last != k && doc.ids().holdsUnder(rects.at(k), id);
    }
    EXPECT_EQ(wrong, 0);
}
