// Pieces from text files, fixed texts, port texts, extracts, random characters,
// slices and placeholders, with small files the tests write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include "filter/barcode/GBarcode.h"

using namespace barcodetest;

namespace {

// Writes a file for the length of a scope and deletes it at the end, so the object has to outlive
// the passes that read it. Binary mode keeps CR, LF and high bytes exactly as given, which the
// line tests depend on.
class TextFile {
public:
    TextFile(const std::string& name, const std::string& bytes) : path(TempPath(name))
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ::chmod(path.c_str(), 0444);   // read-only: the source only reads
    }
    // Deleting works although the file is read-only, since on POSIX systems that right comes from
    // the directory.
    ~TextFile() { std::remove(path.c_str()); }
    // Widens byte by byte, which is right for an ASCII path; a multi-byte character would come
    // apart.
    std::u16string Wide() const { return std::u16string(path.begin(), path.end()); }
    std::string path;
};

// The gate is 0 in this engine's passes, so result is the third argument here. The scope again
// comes before the barcode and is destroyed after it.
struct Engine {
    EnvironmentScope scope;
    GBarcode b;
    Engine() { b.ContentEnabled = 1; }
    std::u16string Run(int32_t advance = 1, uint32_t steps = 1, int32_t* result = nullptr)
    {
        const int32_t r = b.UpdateVariableContent(advance, steps, 0);
        if (result) *result = r;
        return std::u16string(b.Text);
    }
};

TextSourceElement* FileSource(GBarcode& b, const TextFile& f)
{
    TextSourceElement* s = Add<TextSourceElement>(b, CT_TEXT_SOURCE, 3);
    SetText(s->path, f.Wide());
    return s;
}
} // namespace

TEST(ContentSources, FileLinesStepWrapAndStop)
{
    const TextFile file("lines.txt", "11\r\n22\r\n33\r\n");
    struct Case {
        const char* what;
        uint32_t wrap, stop;
        std::vector<std::string> shown;
        std::vector<int32_t> results;
    };
    const Case cases[] = {
        {"no wrap", 0, 0, {"22", "33", "33"}, {0, 0, 0}},
        {"stop at the end", 0, 1, {"22", "33", "33"}, {0, 1, 1}},
        {"wrap", 1, 0, {"22", "33", "11", "22"}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Engine e;
        TextSourceElement* s = FileSource(e.b, file);
        s->wrap = c.wrap;
        s->stopAtEnd = c.stop;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            int32_t r = -9;
            EXPECT_EQ(Narrow(e.Run(1, 1, &r)), c.shown[i]) << c.what << " pass " << i;
            EXPECT_EQ(r, c.results[i]) << c.what << " pass " << i;
        }
    }
    Engine whole;
    FileSource(whole.b, file)->wholeFile = 1;
    // Line ends inside the file stay in the text; the one at its end is dropped.
    EXPECT_EQ(Narrow(whole.Run()), "11\r\n22\r\n33");
}

TEST(ContentSources, BlankLinesAndLineEnds)
{
    const TextFile blank("blank.txt", "11\r\n\r\n33");
    Engine alone;
    FileSource(alone.b, blank)->line = 2;
    EXPECT_EQ(Narrow(alone.Run(0)), "33");
    EXPECT_EQ(Element<TextSourceElement>(alone.b, 0).line, 3u);

    Engine after;
    // With X ahead of it the text is no longer empty, so the blank line adds nothing and 33 is not
    // fetched.
    Add<TextElement>(after.b, CT_TEXT, 0)->text[0] = u'X';
    FileSource(after.b, blank)->line = 2;
    EXPECT_EQ(Narrow(after.Run(0)), "X");

    // Only CR LF is a pair: a lone CR ends its line and keeps the next byte.
    const TextFile lone("lone.txt", "11\r22\r\n33");
    // The lone CR makes 22 the second line; if CR were ignored, the second line would be 33.
    Engine cr;
    FileSource(cr.b, lone)->line = 2;
    EXPECT_EQ(Narrow(cr.Run(0)), "22");
    // A lone LF is an ordinary character of its line.
    const TextFile lf("lf.txt", "11\n22\r\n33");
    Engine nl;
    FileSource(nl.b, lf)->line = 2;
    EXPECT_EQ(Narrow(nl.Run(0)), "33");
}

TEST(ContentSources, AnsiCharactersAndTheLastByte)
{
    // The literal is split before B because a hex escape takes in all hex digits that follow it,
    // and B is one.
    const TextFile gbk("gbk.txt", "A\xD6\xD0" "B\r\n" "C\xB0");
    Engine first;
    FileSource(first.b, gbk);
    // In GBK the bytes D6 D0 are the one character U+4E2D, so four bytes give three units.
    EXPECT_EQ(first.Run(0), u"A\u4E2DB");
    Engine second;
    FileSource(second.b, gbk)->line = 2;
    EXPECT_EQ(second.Run(0), u"C\uFFFD");   // a lead byte with nothing after it
}

TEST(ContentSources, MissingFilesAndLimits)
{
    Engine missing;
    TextSourceElement* s = Add<TextSourceElement>(missing.b, CT_TEXT_SOURCE, 3);
    SetText(s->path, u"/nonexistent/dravo/file.txt");
    // The letter keeps the pass from being empty. An empty pass is not kept at all, so without the
    // letter the unmoved line number would prove nothing about the missing file.
    Add<TextElement>(missing.b, CT_TEXT, 0)->text[0] = u'k';
    EXPECT_EQ(Narrow(missing.Run()), "k");
    EXPECT_EQ(Element<TextSourceElement>(missing.b, 0).line, 1u);   // nothing moved

    Engine dir;
    // A directory exists and can be opened on POSIX systems, but it has no bytes to read as a
    // file, so it has to count as no text.
    SetText(Add<TextSourceElement>(dir.b, CT_TEXT_SOURCE, 3)->path, u"/tmp");
    EXPECT_EQ(Narrow(dir.Run()), "");

    // Blanks, a tab and line ends are all there is, so the search for a line with text has to end
    // without one.
    const TextFile spaces("spaces.txt", " \t\r\n \r\n");
    Engine empty;
    FileSource(empty.b, spaces);
    EXPECT_EQ(Narrow(empty.Run()), "");

    // Both lines exceed the 3071 units a text holds, so the cut is tested for a single line and
    // for the whole file.
    const TextFile big("big.txt", std::string(5000, 'L') + "\r\n" + std::string(5000, 'M'));
    Engine longLine;
    FileSource(longLine.b, big)->line = 1;
    EXPECT_EQ(longLine.Run(0), std::u16string(3071, u'L'));
    Engine wholeFile;
    FileSource(wholeFile.b, big)->wholeFile = 1;
    EXPECT_EQ(wholeFile.Run(0).size(), 3071u);

    // A step that wraps the 64-bit line number stays defined.
    const TextFile lines("three.txt", "a\r\nb\r\nc");
    Engine huge;
    TextSourceElement* h = FileSource(huge.b, lines);
    h->lineStep = UINT64_MAX;
    h->wrap = 1;
    EXPECT_EQ(Narrow(huge.Run(1, 3)), "");   // line 1 - 3 wraps far beyond the end, one retry only
}

TEST(ContentSources, SlicesOfFixedTextsFileLinesAndSlicedTexts)
{
    const TextFile file("slice.txt", "ABCDEF");
    struct Case {
        int32_t first, last;
        const char* fixed;
        const char* fileLine;
        const char* sliced;
    };
    // Both ends count from 1 and belong to the slice: 2 to 4 of ABCDEF is BCD. The three kinds
    // differ near the end of the text: the slice element gives the whole text from a last of 6 on,
    // a fixed text from 7 on, and a file line is cut at its end instead.
    const Case cases[] = {
        {2, 4, "BCD", "BCD", "BCD"},
        {2, 6, "BCDEF", "BCDEF", "ABCDEF"},
        {2, 7, "ABCDEF", "BCDEF", "ABCDEF"},
        {2, 9, "ABCDEF", "BCDEF", "ABCDEF"},
        {1, 1, "A", "A", "A"},
        {0, 3, "ABC", "ABC", "ABC"},     // a first below 1 starts at the text's first character
        {-5, 2, "AB", "AB", "AB"},
        {4, 2, "", "", ""},              // last before first: nothing
    };
    for (const Case& c : cases) {
        Engine fixed;
        TextSourceElement* t = Add<TextSourceElement>(fixed.b, CT_TEXT_SOURCE, 3);
        t->source = 1;
        SetText(t->text, u"ABCDEF");
        t->sliceOn = 1;
        t->sliceFirst = c.first;
        t->sliceLast = c.last;
        // The mark keeps the pass from being empty, so an empty slice shows as the mark alone.
        Add<TextElement>(fixed.b, CT_TEXT, 0)->text[0] = u'|';
        EXPECT_EQ(Narrow(fixed.Run(0)), std::string(c.fixed) + "|") << c.first << ".." << c.last;

        Engine line;
        TextSourceElement* l = FileSource(line.b, file);
        l->sliceOn = 1;
        l->sliceFirst = c.first;
        l->sliceLast = c.last;
        Add<TextElement>(line.b, CT_TEXT, 0)->text[0] = u'|';
        EXPECT_EQ(Narrow(line.Run(0)), std::string(c.fileLine) + "|") << c.first << ".." << c.last;

        Engine sliced;
        SliceElement* s = Add<SliceElement>(sliced.b, CT_SLICE, 7);
        SetText(s->text, u"ABCDEF");
        s->sliceOn = 1;
        // These fields are unsigned, so -5 would become 4294967291; the check below leaves that
        // row out for this element.
        s->sliceFirst = uint32_t(c.first);
        s->sliceLast = uint32_t(c.last);
        Add<TextElement>(sliced.b, CT_TEXT, 0)->text[0] = u'|';
        if (c.first >= 0) {
            EXPECT_EQ(Narrow(sliced.Run(0)), std::string(c.sliced) + "|") << c.first << ".." << c.last;
        }
    }
}

TEST(ContentSources, Extracts)
{
    struct Case {
        const char16_t* text;
        uint32_t byPosition;
        int32_t start, count;
        // takeBefore picks the part ahead of the first delimiter, otherwise the part after it is
        // taken. If the delimiter does not occur, the first gives the whole text and the second
        // gives nothing.
        uint32_t byDelimiter, takeBefore;
        const char16_t* delimiter;
        uint32_t limitOn;
        int32_t limit;
        const char* expected;
    };
    // By position, start counts from 0 and count is cut at the text's end: from 10, KL is left,
    // and start plus a count of INT32_MAX must not overflow. By delimiter, the limit is the last
    // position looked at: 0 to 3 of 12-34-56 is 12-3, and 3 follows the dash. With neither, the
    // limit is a number of characters, 10 of the 12.
    const Case cases[] = {
        {u"12-34-56", 0, 0, 0, 1, 1, u"-", 0, 10, "12"},
        {u"12-34-56", 0, 0, 0, 1, 0, u"-", 0, 10, "34-56"},
        {u"12-34-56", 0, 0, 0, 1, 0, u"-", 1, 3, "3"},
        {u"12-34-56", 0, 0, 0, 1, 1, u"-", 1, 0, "1"},           // positions 0 to the limit
        {u"12-34-56", 0, 0, 0, 1, 1, u"--", 0, 10, "12-34-56"},   // no full occurrence
        {u"12-34-56", 0, 0, 0, 1, 0, u"--", 0, 10, ""},
        {u"ABCDEFGHIJKL", 0, 0, 0, 0, 1, u"", 1, 10, "ABCDEFGHIJ"},
        {u"ABCDEFGHIJKL", 1, 2, 20, 0, 1, u"", 1, 10, "CDEFGHIJKL"},
        {u"ABCDEFGHIJKL", 1, -1, 5, 0, 1, u"", 0, 10, ""},
        {u"ABCDEFGHIJKL", 1, 10, INT32_MAX, 0, 1, u"", 0, 10, "KL"},
        {u"ABCDEFGHIJKL", 1, INT32_MAX, INT32_MAX, 0, 1, u"", 0, 10, ""},
        {u"ABCDEFGHIJKL", 0, 0, 0, 0, 1, u"", 1, -4, ""},
        {u"ABCDEFGHIJKL", 0, 0, 0, 1, 1, u"", 0, 10, "ABCDEFGHIJKL"},   // delimiter mode without a delimiter
    };
    for (const Case& c : cases) {
        Engine e;
        ExtractElement* x = Add<ExtractElement>(e.b, CT_EXTRACT, 5);
        SetText(x->text, c.text);
        x->byPosition = c.byPosition;
        x->start = c.start;
        x->count = c.count;
        x->byDelimiter = c.byDelimiter;
        x->takeBefore = c.takeBefore;
        SetText(x->delimiter, c.delimiter);
        x->limitOn = c.limitOn;
        x->lengthLimit = c.limit;
        Add<TextElement>(e.b, CT_TEXT, 0)->text[0] = u'|';
        EXPECT_EQ(Narrow(e.Run()), std::string(c.expected) + "|")
            << Narrow(c.text) << " pos " << c.byPosition << " delim " << c.byDelimiter << " limit " << c.limit;
    }
}

TEST(ContentSources, RandomTexts)
{
    Engine digits;
    RandomElement* r = Add<RandomElement>(digits.b, CT_RANDOM, 6);
    r->upper = 0;
    r->digits = 1;
    // Equal bounds fix the length, so the size check does not depend on the random numbers.
    r->minLength = r->maxLength = 4;
    const std::string made = Narrow(digits.Run());
    ASSERT_EQ(made.size(), 4u);
    for (char ch : made) EXPECT_TRUE(ch >= '0' && ch <= '9') << made;
    EXPECT_EQ(Narrow(digits.Run(0)), made);   // without advance: the text made last
    // Two four-digit texts could be equal by chance, once in 10,000, so this check relies on the
    // fixed seed.
    EXPECT_NE(Narrow(digits.Run()), made);

    // The same seed makes the same texts; lengths stay within their bounds.
    auto sequence = [](uint64_t seed) {
        // A new engine, seeded before its first pass, makes the 20 texts depend on the seed alone.
        Engine e;
        e.scope.env.random.Seed(seed);
        RandomElement* x = Add<RandomElement>(e.b, CT_RANDOM, 6);
        x->lower = 1;
        x->digits = 1;
        std::string all;
        for (int i = 0; i < 20; ++i) {
            const std::string s = Narrow(e.Run());
            // No length is set in this sequence, so 5 and 8 are the element's default bounds.
            EXPECT_GE(s.size(), 5u);
            EXPECT_LE(s.size(), 8u);
            all += s + ",";
        }
        return all;
    };
    EXPECT_EQ(sequence(99), sequence(99));
    EXPECT_NE(sequence(99), sequence(100));

    struct Case {
        uint32_t upper, lower, digits;
        int32_t min, max;
        size_t length;
    };
    const Case cases[] = {
        {1, 0, 0, 6, 2, 6},                // maximum below minimum: the minimum
        {0, 0, 0, 5, 8, 0},                // no class allowed
        {1, 1, 1, 0, 0, 0},
        {1, 1, 1, -3, -1, 0},
        {1, 0, 0, 5000, 5000, 1023},       // the stored text holds 1023
        {1, 0, 0, INT32_MIN, INT32_MAX, SIZE_MAX},
    };
    for (const Case& c : cases) {
        Engine e;
        RandomElement* x = Add<RandomElement>(e.b, CT_RANDOM, 6);
        x->upper = c.upper;
        x->lower = c.lower;
        x->digits = c.digits;
        x->minLength = c.min;
        x->maxLength = c.max;
        const size_t n = e.Run().size();
        // SIZE_MAX marks the row whose length is random. Its span from INT32_MIN to INT32_MAX has
        // 2^32 lengths, more than 32 bits can count, so just the upper bound is checked.
        if (c.length == SIZE_MAX)
            EXPECT_LE(n, 1023u);
        else
            EXPECT_EQ(n, c.length) << c.min << ".." << c.max;
    }
}

TEST(ContentSources, PlaceholdersAndPortTexts)
{
    Engine e;
    SetText(Add<TextElement>(e.b, CT_TEXT, 0)->text, u"AB");
    PlaceholderElement* p = Add<PlaceholderElement>(e.b, CT_PLACEHOLDER, 8);
    // Both ends count, so 1 to 6 makes six zeros.
    p->first = 1;
    p->last = 6;
    EXPECT_EQ(Narrow(e.Run()), "AB000000");
    // The position is where the placeholder begins in the finished text, counted from 0: right
    // after AB.
    EXPECT_EQ(Element<PlaceholderElement>(e.b, 1).position, 2);

    struct Case {
        int32_t first, last;
        size_t zeros;
    };
    // INT32_MIN to INT32_MAX asks for 2^32 zeros, a count that 32-bit arithmetic would lose; it
    // has to end at the limit of 1023. With last before first there are none.
    const Case cases[] = {{5, 4, 0}, {1, 5000, 1023}, {INT32_MIN, INT32_MAX, 1023}, {INT32_MAX, INT32_MIN, 0}};
    for (const Case& c : cases) {
        Engine z;
        PlaceholderElement* q = Add<PlaceholderElement>(z.b, CT_PLACEHOLDER, 8);
        q->first = c.first;
        q->last = c.last;
        Add<TextElement>(z.b, CT_TEXT, 0)->text[0] = u'|';
        EXPECT_EQ(z.Run().size(), c.zeros + 1) << c.first << ".." << c.last;
    }

    Engine port;
    PortElement* in = Add<PortElement>(port.b, CT_PORT, 4);
    SetText(in->fallback, u"fallback");
    EXPECT_EQ(Narrow(port.Run()), "fallback");
    // Received text takes the place of the fallback from the next pass on.
    SetText(Element<PortElement>(port.b, 0).received, u"received");
    EXPECT_EQ(Narrow(port.Run()), "received");
}
