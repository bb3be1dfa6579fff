/*
 * Checks project files mainly by round trips: a fixture or hand-made body is loaded into a
 * drawing, saved, loaded into a second drawing and saved again, and then the file bytes or the
 * flat forms of the drawings are compared. Where the first save may still change something, the
 * comparison starts one generation later. Other tests cover the header and scrambling, damaged
 * input, counts of skipped and refused elements, object ids, the parser's depth limit, the locale
 * and the replacing of a file on disk. Saving takes two calls in order: SaveProject measures, then
 * FillProjectBuffer writes into a buffer of that size.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/core/SXmlDoc.h"
#include "filter/project/ProjectXml.h"
#include "filter/shapes/GLine.h"
#include "ProjectTestSupport.h"

using namespace projecttest;

namespace {
// Element names as they appear in a saved body, where case matters: "barcode" and "Barcode_Attr",
// but "Delay" and "Mix".
const char* const kElementNames[] = {"line", "bezier", "NewBezier", "ellipse", "bitmap", "text", "rectangle",
                                     "polygon", "fill", "barcode", "drill", "Delay", "array", "lattice",
                                     "LightGuide", "Mix", "GGPath", "group", "layer", "Barcode_Attr", "Fill_Attr"};

// Counts the places where the text occurs. The search moves on by one character after a find, so
// overlapping finds count too: "aa" is in "aaa" twice.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The names of the fields in which the read drawing differs from the original; each
// difference must lie within what the file keeps of its field.
std::vector<std::string> Differing(const Bytes& original, const Bytes& read)
{
    std::vector<std::string> names;
    for (const FlatFieldDifference& d : CompareFlat(original, read)) {
        EXPECT_TRUE(d.allowed) << "record type " << d.type << " at " << d.offset << " (" << d.field << "): " << d.detail;
        // A name is added for each difference, even one that is not allowed, so a field that
        // differs twice is listed twice. The callers compare the whole list with its order and
        // repeats.
        names.push_back(d.field);
    }
    return names;
}

// Makes a line on the given layer with the same last two point values throughout. The callers hand
// the new line to a group and never delete it themselves.
GLine* Line(uint32_t layer, std::initializer_list<std::pair<double, double>> points)
{
    GLine* l = new GLine();
    l->SetLayerId(layer);
    for (auto [x, y] : points)
        l->AddPointValue(GPoint(x, y, 0, 10000));
    return l;
}
} // namespace

TEST(ProjectFile, EveryElementSurvivesSaveAndLoad)
{
    GDomain a;
    const ProjectLoadStatus first = Load(a, ReadFixture("every_element.xml"));
    EXPECT_EQ(first.result, ProjectLoadStatus::Loaded);
    EXPECT_EQ(first.skipped, 0u);
    EXPECT_EQ(first.refused, 0u);
    ASSERT_EQ(a.LayerCount(), 3u);
    const Bytes once = Save(a);
    ASSERT_FALSE(once.empty());
    const std::string body = Body(once);
    // The blank after the name keeps longer names out: "<layer " does not match "<layer_list>".
    for (const char* name : kElementNames)
        EXPECT_GE(Count(body, std::string("<") + name + (std::strcmp(name, "group") ? " " : "")), 1u) << name;
    EXPECT_EQ(Count(body, "<bitmap "), 2u);
    EXPECT_EQ(Count(body, "<array "), 2u);
    // What the readers do not take is carried along, the lists written anew after it.
    EXPECT_NE(body.find("<info note = \"carried along\"/>"), std::string::npos);
    EXPECT_LT(body.find("<info "), body.find("<layer_list>"));
    EXPECT_LT(body.find("<layer_list>"), body.find("<group_list>"));

    GDomain b;
    const ProjectLoadStatus second = Load(b, once);
    EXPECT_EQ(second.result, ProjectLoadStatus::Loaded);
    EXPECT_EQ(second.refused, 0u);
    EXPECT_EQ(b.GraphCounter(), a.GraphCounter());
    const Bytes twice = Save(b);
    // Equal bytes show that saving what was read loses nothing more; the flat comparison below
    // finds what the first save cut off.
    EXPECT_EQ(once, twice);
    // The read drawing is the original but for what the file does not keep of a field;
    // a second reading changes nothing more.
    const std::vector<std::string> fields = Differing(Flat(a), Flat(b));
    EXPECT_EQ(fields, (std::vector<std::string>{"centre strength", "centre strength", "begin/end", "begin/end"}));
    GDomain c;
    Load(c, twice);
    EXPECT_EQ(Flat(b), Flat(c));
}

TEST(ProjectFile, ReadRealsDifferOnlyByTheDigitsCutOff)
{
    // Reals with more digits than the file keeps, in every place a real is read.
    GDomain a;
    ASSERT_EQ(Load(a, ReadFixture("fractions.xml")).result, ProjectLoadStatus::Loaded);
    const Bytes once = Save(a);
    GDomain b, c;
    Load(b, once);
    // The empty font paths come back as the program's font folder; from then on the
    // file stays the same.
    const Bytes twice = Save(b);
    Load(c, twice);
    EXPECT_EQ(Save(c), twice);
    const std::vector<std::string> fields = Differing(Flat(a), Flat(b));
    const std::vector<std::string> want = {
        "FallPos", "UpliftPos", "fCutPrecision", "doubleExtendValue", "_ReliefMargin", "_rAscent",
        "_rHeadLeadLen to _rTailLeadAngle",
        // line: its common part, then its own reals
        "NestAngle", "NestAngle", "NestAngle", "NestAngle", "ManualDot x", "ManualDot y", "ManualDot x", "ManualDot y",
        "ManualAngle", "ManualAngle", "FitError", "FitLenError", "head/tail_lead_redius",
        "rotate", "begin/end", "begin/end",                        // ellipse
        "rotate",                                                  // polygon
        "Font_path", "BigFont_path", "arc_radius", "Text_Height",  // text
        "Top/Left/Middle/Right/Bottom_Space", "Top/Left/Middle/Right/Bottom_Space",
        "Top/Left/Middle/Right/Bottom_Space", "Top/Left/Middle/Right/Bottom_Space",
        "sweep_prec", "rotate",                                    // lattice
        "path centre", "path element values",                      // path with "pathDataVersion"
        "path centre", "path element values", "path element values",
        "fLight/fGamma"};                                          // bitmap
    EXPECT_EQ(fields, want);
}

TEST(ProjectFile, ContainerLayout)
{
    GDomain a;
    Load(a, ReadFixture("every_element.xml"));
    const Bytes file = Save(a);
    ASSERT_GT(file.size(), 23u);
    // The header is 20 bytes: 17 of magic text, then three zero bytes. The scrambled body starts
    // at byte 20 with the UTF-8 byte order mark.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 17), "##NewTolvandrix##");
    EXPECT_EQ(file[17] | file[18] | file[19], 0);
    const std::string body = Body(file);
    EXPECT_EQ(body.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(body.substr(3, 28), "<tolvandrix version = \"3\">\r\n");
    EXPECT_EQ(body.substr(body.size() - 15), "</tolvandrix>\r\n");

    // A body scrambled with another byte, and a plain one, load the same.
    Bytes other(file);
    // The body is scrambled by XOR with one byte. Its first plain byte is 0xEF, so file[20] ^ 0xEF
    // is the byte in use; XOR with that removes it, and 0x3C takes its place. Byte 20 thus becomes
    // 0xEF ^ 0x3C = 0xD3.
    for (size_t i = 20; i < other.size(); ++i)
        other[i] ^= file[20] ^ 0xEF ^ 0x3C;
    GDomain b, c;
    EXPECT_EQ(Load(b, other).result, ProjectLoadStatus::Loaded);
    EXPECT_EQ(Load(c, body).result, ProjectLoadStatus::Loaded);
    EXPECT_EQ(Flat(b), Flat(c));
    // Saving does not take over the byte of the loaded file: b came from the rescrambled copy and
    // still gives the original bytes.
    EXPECT_EQ(Save(b), file);

    // Loading twice adds the layers again and replaces the root group.
    Load(c, other);
    EXPECT_EQ(c.LayerCount(), 6u);
}

TEST(ProjectFile, ADrawingWithoutLoadedProjectKeepsItsLayersAndObjects)
{
    // This drawing is put together in memory, so saving has to manage without anything kept from
    // an earlier load. The line refers to layer 4, the id set on the layer.
    GDomain a;
    GLayer* layer = new GLayer();
    layer->SetId(4);
    layer->SetColor(0x123456);
    a.AddLayer(layer);
    a.SetRootGroup(new GGroup());
    a.GetRootGroup()->AddTail(Line(4, {{0, 0}, {5, 5}}));
    const Bytes file = Save(a);
    ASSERT_GT(file.size(), 23u);
    GDomain b;
    EXPECT_EQ(Load(b, file).result, ProjectLoadStatus::Loaded);
    ASSERT_EQ(b.LayerCount(), 1u);
    EXPECT_EQ((*b.FirstLayer())->Color(), 0x123456u);
    ASSERT_NE(b.GetRootGroup(), nullptr);
    EXPECT_EQ(b.GetRootGroup()->MemberCount(), 1u);
}

TEST(ProjectFile, ShortAndCutBuffersGiveAStatus)
{
    const Bytes file = [] {
        GDomain a;
        Load(a, ReadFixture("every_element.xml"));
        return Save(a);
    }();
    // 17 to 20 bytes with the magic hold an empty body.
    for (size_t n : {17u, 18u, 19u, 20u, 21u, 23u}) {
        GDomain d;
        EXPECT_EQ(Load(d, Bytes(file.begin(), file.begin() + n)).result, ProjectLoadStatus::NotProject) << n;
        EXPECT_EQ(d.LayerCount(), 0u);
    }
    GDomain none;
    // A null buffer gives a status even with a nonzero length.
    EXPECT_EQ(ProjectXml(none).LoadProject(nullptr, 5).result, ProjectLoadStatus::NotProject);
    // Every cut of the file loads what parsed and says so.
    std::vector<size_t> cuts;
    // Cuts at every byte up to 200 cover the header and the first tags; after that a step of 97
    // keeps the number of loads small.
    for (size_t n = 0; n < file.size(); n += n < 200 ? 1 : 97)
        cuts.push_back(n);
    // The end tag and its CR LF take the last 15 bytes. A cut at size - 16 also loses the byte
    // before the tag, while one at size - 3 loses just the ">" and the line end; even that must
    // not count as loaded.
    for (size_t n = file.size() - 16; n < file.size() - 2; ++n)
        cuts.push_back(n);   // inside the root's end tag (only its CR LF after it may go)
    for (size_t n : cuts) {
        GDomain d;
        const ProjectLoadStatus s = Load(d, Bytes(file.begin(), file.begin() + n));
        EXPECT_NE(s.result, ProjectLoadStatus::Loaded) << n;
        // A drawing read in part must also get through a save; the bytes themselves are not
        // compared.
        Save(d);
    }
    // UTF-16 and Latin-1 bodies: a status, no crash.
    const std::string latin = "<tolvandrix><layer_list><layer name=\"\xE9t\xE9\"/></layer_list></tolvandrix>";
    // A body without the header is taken as it is, and the Latin-1 bytes, which are not valid
    // UTF-8, do not stop the parse.
    GDomain l;
    EXPECT_EQ(Load(l, latin).result, ProjectLoadStatus::Loaded);
    std::string utf16 = "\xFF\xFE";
    // Puts a zero byte after each ASCII character, which makes little-endian UTF-16 to match the
    // mark FF FE.
    for (char c : std::string("<tolvandrix><group_list/></tolvandrix>")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    GDomain u;
    Load(u, utf16);
    Save(u);
}

TEST(ProjectFile, FillWritesNothingIntoAShortBuffer)
{
    GDomain a;
    Load(a, ReadFixture("every_element.xml"));
    const uint32_t size = ProjectXml(a).SaveProject();
    ASSERT_GT(size, 23u);
    // The lengths are none, one short of the header, just the header, and one short of the whole
    // file.
    for (uint32_t n : {0u, 19u, 20u, size - 1}) {
        // The buffer really has the full size and just the stated length is short, so a stray
        // write would land inside it and show up against the 0x77 filling.
        Bytes buf(size, 0x77);
        EXPECT_EQ(ProjectXml(a).FillProjectBuffer(buf.data(), n), 0u) << n;
        EXPECT_EQ(buf, Bytes(size, 0x77)) << n;
    }
    EXPECT_EQ(ProjectXml(a).FillProjectBuffer(nullptr, size), 0u);
}

TEST(ProjectFile, UnknownAndRefusedElementsAreCounted)
{
    GDomain d;
    const ProjectLoadStatus s = Load(d, std::string(
        "<tolvandrix><group_list><group>"
        "<line axis=\"x,y,p\" points=\"0,0;1,1;\"/>"
        "<Group/><delay/><spline><line/></spline>"
        "<line layer_id=\"300\" axis=\"x,y,p\" points=\"0,0;1,1;\"/>"
        "<line/>"
        "</group></group_list></tolvandrix>"));
    EXPECT_EQ(s.result, ProjectLoadStatus::Loaded);
    // Names are matched by case, so "Group" and "delay" are unknown, as is "spline". The line
    // inside the spline is neither counted nor read: three skips, and one member in the root
    // group.
    EXPECT_EQ(s.skipped, 3u);
    EXPECT_EQ(s.refused, 1u);
    EXPECT_EQ(d.GetRootGroup()->MemberCount(), 1u);
}

TEST(ProjectFile, SecondListsAreDroppedNotCarriedAlong)
{
    GDomain a;
    const ProjectLoadStatus s = Load(a, std::string(
        "<tolvandrix><group_list><group><line axis=\"x,y,p\" points=\"0,0;1,1;\"/></group></group_list>"
        "<layer_list><layer id=\"1\"/></layer_list><layer_list><layer id=\"2\"/></layer_list>"
        "<group_list><group><line axis=\"x,y,p\" points=\"0,0;2,2;\"/></group></group_list></tolvandrix>"));
    // Each second list counts as one skipped element, whatever it holds. The first of each kind
    // wins, and the group list may come before the layer list.
    EXPECT_EQ(s.skipped, 2u);
    ASSERT_EQ(a.LayerCount(), 1u);
    const Bytes file = Save(a);
    EXPECT_EQ(Count(Body(file), "<group_list>"), 1u);
    EXPECT_EQ(Count(Body(file), "<layer_list>"), 1u);
    GDomain b;
    Load(b, file);
    EXPECT_EQ(Save(b), file);
}

TEST(ProjectFile, IdsFollowTheGraphCounterPostOrder)
{
    const std::string text = "<tolvandrix><group_list><group><group>"
                             "<line axis=\"x,y,p\" points=\"0,0;1,1;\"/><line axis=\"x,y,p\" points=\"0,0;2,2;\"/>"
                             "<line axis=\"x,y,p\" points=\"0,0;3,3;\"/></group></group></group_list></tolvandrix>";
    GDomain d;
    Load(d, text);
    GGroup* root = d.GetRootGroup();
    ASSERT_NE(root, nullptr);
    GGroup* inner = static_cast<GGroup*>(*root->FirstMember());
    // A group gets its id after its members: the three lines take 1 to 3, then the inner group
    // takes 4.
    EXPECT_EQ(inner->ObjectId(), 4);
    int32_t want = 1;
    for (GGraph::Position p = inner->FirstMember(); p; p = inner->NextMember(p))
        EXPECT_EQ((*p)->ObjectId(), want++);
    Load(d, text);
    // The counter goes on from the first reading instead of starting again. Each reading uses four
    // ids, 2 x 4 = 8, so the root group takes none.
    EXPECT_EQ(d.GraphCounter(), 8u);
}

TEST(ProjectFile, DeepTreesReadBackOrAreNotSaved)
{
    // Around the parser's limit every tree saved reads back; the deepest are not saved.
    const std::vector<uint32_t> depths = {300, 1000, SXmlDoc::kMaxDepth - 5, SXmlDoc::kMaxDepth - 4, 2000};
    bool someRefused = false;
    for (uint32_t depth : depths) {
        GDomain a;
        a.SetRootGroup(new GGroup());
        GGroup* g = a.GetRootGroup();
        // Each new group is hung into the last one and then becomes the parent itself, which gives
        // a single chain with the line at its end.
        for (uint32_t i = 0; i < depth; ++i) {
            GGroup* sub = new GGroup();
            sub->SetLayerId(0);
            g->AddTail(sub);
            g = sub;
        }
        g->AddTail(Line(0, {{0, 0}, {9, 9}}));
        const Bytes file = Save(a);
        if (file.empty()) {
            // An empty file means the save was refused. That is accepted just for trees deeper
            // than kMaxDepth - 5; at that depth or less a refusal fails the test.
            EXPECT_GT(depth, SXmlDoc::kMaxDepth - 5);
            someRefused = true;
            continue;
        }
        GDomain b;
        EXPECT_EQ(Load(b, file).result, ProjectLoadStatus::Loaded) << depth;
        EXPECT_EQ(Save(b), file) << depth;
    }
    EXPECT_TRUE(someRefused);
    // A hand-made body deeper than the parser takes loads what parsed.
    std::string deep = "<tolvandrix><group_list><group>";
    for (int i = 0; i < 3000; ++i)
        deep += "<group>";
    GDomain d;
    EXPECT_NE(Load(d, deep).result, ProjectLoadStatus::Loaded);
}

TEST(ProjectFile, AParseThatStopsEarlyIsNotLoaded)
{
    // Twenty lines; each case breaks the markup after the second. The root's end tag
    // is still there, as in a file whose middle went wrong.
    auto lines = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "<line axis=\"x,y,p\" points=\"0,0;" + std::to_string(i + 1) + ",1;\"/>";
        return text;
    };
    // Two lines before the break and 18 after it make the 20 that the unbroken body must load in
    // full.
    const std::string head = "<tolvandrix><group_list><group>" + lines(2);
    const std::string tail = lines(18) + "</group></group_list></tolvandrix>\r\n";
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"unclosed comment", head + "<!-- a note " + tail},
        {"unclosed CDATA section", head + "<![CDATA[ raw " + tail},
        {"unclosed DOCTYPE", head + "<!DOCTYPE tolvandrix [ " + tail},
        {"stray end tag", head + "</line>" + tail},
        {"nested deeper than the parser takes",
         head + [] {
             std::string deep;
             // The added groups are closed again properly, so depth is the sole fault in this
             // case.
             for (uint32_t i = 0; i < SXmlDoc::kMaxDepth; ++i)
                 deep += "<group>";
             deep += "<line axis=\"x,y,p\" points=\"0,0;9,9;\"/>";
             for (uint32_t i = 0; i < SXmlDoc::kMaxDepth; ++i)
                 deep += "</group>";
             return deep;
         }() + tail},
    };
    GDomain whole;
    ASSERT_EQ(Load(whole, "<tolvandrix><group_list><group>" + lines(20) + "</group></group_list></tolvandrix>").result,
              ProjectLoadStatus::Loaded);
    ASSERT_EQ(whole.GetRootGroup()->MemberCount(), 20u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GDomain d;
        const ProjectLoadStatus s = Load(d, c.body);
        EXPECT_EQ(s.result, ProjectLoadStatus::Malformed);
        // What parsed before the fault is kept.
        ASSERT_NE(d.GetRootGroup(), nullptr);
        // At least the two lines before the break must be there. The number is left open upwards,
        // since the cases differ in what else is read before the parse stops.
        EXPECT_GE(d.GetRootGroup()->MemberCount(), 2u);
    }
}

TEST(ProjectFile, WhateverLoadsAlsoSaves)
{
    // Hand-made bodies around the parser's limit: each either loads whole and saves
    // to a file that reads back the same, or is reported as not read whole.
    bool someLoaded = false, someRefused = false;
    // The line lies at level n + 4, below the root element, the group list, the outer group and n
    // nested groups. The loop thus takes it from kMaxDepth - 4 to kMaxDepth + 6, across the limit.
    for (uint32_t n = SXmlDoc::kMaxDepth - 8; n <= SXmlDoc::kMaxDepth + 2; ++n) {
        SCOPED_TRACE(n);
        std::string body = "<tolvandrix><group_list><group>";
        for (uint32_t i = 0; i < n; ++i)
            body += "<group>";
        body += "<line axis=\"x,y,p\" points=\"0,0;9,9;\"/>";
        for (uint32_t i = 0; i < n; ++i)
            body += "</group>";
        body += "</group></group_list></tolvandrix>";
        GDomain a;
        const ProjectLoadStatus s = Load(a, body);
        if (s.result != ProjectLoadStatus::Loaded) {
            EXPECT_EQ(s.result, ProjectLoadStatus::Malformed);
            someRefused = true;
            continue;
        }
        someLoaded = true;
        const Bytes file = Save(a);
        // A body that loaded whole must not be refused when saved, or the user could open a
        // project and not store it again.
        ASSERT_FALSE(file.empty());
        GDomain b;
        EXPECT_EQ(Load(b, file).result, ProjectLoadStatus::Loaded);
        EXPECT_EQ(Flat(b), Flat(a));
    }
    // Both outcomes must turn up; otherwise the range of depths has missed the limit and the test
    // proves nothing.
    EXPECT_TRUE(someLoaded);
    EXPECT_TRUE(someRefused);
}

TEST(ProjectFile, NumbersDoNotDependOnTheLocale)
{
    GDomain a;
    Load(a, ReadFixture("every_element.xml"));
    const Bytes plain = Save(a);
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string keep = old ? old : "C";
    // A failed setlocale leaves the locale as it was, so the skip has nothing to put back.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    // Reading and writing both happen under the comma-decimal locale. A reader bound to the locale
    // would stop at the point in "0.5", and such a writer would put down "0,5".
    GDomain b;
    Load(b, ReadFixture("every_element.xml"));
    const Bytes local = Save(b);
    // The old locale is set again before the comparison, so later tests do not run under this one.
    std::setlocale(LC_ALL, keep.c_str());
    EXPECT_EQ(plain, local);
}

TEST(ProjectFile, WrittenBodiesAreWellFormedXml)
{
    if (std::system("xmllint --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint missing";
    GDomain a;
    Load(a, ReadFixture("every_element.xml"));
    // The three bytes of the byte order mark are cut off, because a DOCTYPE goes in front and the
    // mark may stand only at the very start.
    std::string body = Body(Save(a)).substr(3);
    // The format's own entity for the double quote.
    body = "<!DOCTYPE tolvandrix [<!ENTITY vt \"&#34;\">]>\r\n" + body;
    const std::string path = TempPath("body.xml");
    ASSERT_TRUE(WriteFileReplacing(path, Bytes(body.begin(), body.end())));
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
    std::remove(path.c_str());
}

TEST(ProjectFile, ACutOffSaveLeavesTheOldFile)
{
    // The old file: another drawing, saved by the library.
    GDomain old;
    ASSERT_EQ(Load(old, ReadFixture("edge_cases.xml")).result, ProjectLoadStatus::Loaded);
    const Bytes oldFile = Save(old);
    ASSERT_FALSE(oldFile.empty());
    const std::string path = TempPath("limited.tvx");
    ASSERT_TRUE(WriteFileReplacing(path, oldFile));

    GDomain a;
    ASSERT_EQ(Load(a, ReadFixture("every_element.xml")).result, ProjectLoadStatus::Loaded);
    const uint32_t size = ProjectXml(a).SaveProject();
    ASSERT_GT(size, 2000u);
    // A buffer short of the measured size is refused before a byte of it is written.
    Bytes shortBuffer(size - 1, 0xCC);
    EXPECT_EQ(ProjectXml(a).FillProjectBuffer(shortBuffer.data(), size - 1), 0u);
    EXPECT_EQ(shortBuffer, Bytes(size - 1, 0xCC));

    // The whole save, from the drawing to the disk, in a process whose disk is
    // full halfway through the new file.
    const pid_t child = fork();
    if (child == 0) {
        // With the signal ignored, a write past the limit fails with an error the code can report;
        // by default it would kill the child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{size / 2, size / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        const uint32_t measured = ProjectXml(a).SaveProject();
        Bytes file(measured);
        // The child tells its outcomes apart by exit code: 4 if measuring or filling went wrong, 3
        // if replacing the file failed as wanted, 0 if it went through in spite of the limit.
        // _exit leaves out the exit handlers and buffered output inherited from the parent.
        if (measured != size || ProjectXml(a).FillProjectBuffer(file.data(), measured) != measured)
            _exit(4);
        _exit(WriteFileReplacing(path, file) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::ifstream in(path, std::ios::binary);
    const Bytes onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, oldFile);
    GDomain reread;
    EXPECT_EQ(Load(reread, onDisk).result, ProjectLoadStatus::Loaded);
    std::remove(path.c_str());
}

TEST(ProjectFile, FuzzFindingsSettleAfterOneReading)
{
    const std::string dir = std::string(DRAVO_SOURCE_DIR) + "/tests/filter_project/fuzz_findings";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    size_t files = 0;
    while (dirent* e = readdir(d)) {
        // Passes over "." and "..", and hidden files with them.
        if (e->d_name[0] == '.')
            continue;
        ++files;
        std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
        const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GDomain a, b, c;
        // The status is not checked, since a finding may be broken input. What counts is that the
        // first save may differ from the input, but the third must equal the second.
        Load(a, input);
        const Bytes first = Save(a);
        Load(b, first);
        const Bytes second = Save(b);
        Load(c, second);
        EXPECT_EQ(Save(c), second) << e->d_name;
    }
    closedir(d);
    // Without this an empty folder would pass with nothing tested.
    EXPECT_GT(files, 0u);
}

TEST(ProjectFile, EdgeCaseFixtureLoadsPlainAndScrambled)
{
    const Bytes plain = ReadFixture("edge_cases.xml");
    GDomain a;
    EXPECT_EQ(Load(a, plain).result, ProjectLoadStatus::Loaded);
    std::vector<uint16_t> masks;
    for (auto p = a.FirstLayer(); p; p = a.NextLayer(p))
        masks.push_back((*p)->EnLaser());
    EXPECT_EQ(masks, (std::vector<uint16_t>{13, 15, 15, 15}));
    // The three lines of the nested group get the ids 1 to 3, the group 4.
    GGroup* inner = static_cast<GGroup*>(*a.GetRootGroup()->FirstMember());
    EXPECT_EQ(inner->ObjectId(), 4);
    EXPECT_EQ(a.GraphCounter(), 8u);

    // The same body behind the header, scrambled with any byte, loads the same.
    for (uint8_t key : {uint8_t(0x00), uint8_t(0x5A), uint8_t(0xEF)}) {
        // The 23 extra bytes are the 20-byte header and the byte order mark. Bytes 17 to 19 are
        // not written below and stay zero.
        Bytes file(plain.size() + 23);
        std::memcpy(file.data(), "##NewTolvandrix##", 17);
        const uint8_t bom[3] = {0xEF, 0xBB, 0xBF};
        // The mark is scrambled with the same byte as the body, as the reader can find that byte
        // from it. Key 0x00 leaves the body plain, and 0xEF turns the first byte into 0.
        for (size_t i = 0; i < 3; ++i)
            file[20 + i] = bom[i] ^ key;
        for (size_t i = 0; i < plain.size(); ++i)
            file[23 + i] = plain[i] ^ key;
        GDomain b;
        EXPECT_EQ(Load(b, file).result, ProjectLoadStatus::Loaded) << int(key);
        EXPECT_EQ(Flat(b), Flat(a)) << int(key);
    }
}

TEST(ProjectFile, SurrogateHalvesComeBackAsTheyWere)
{
    GDomain a;
    a.SetRootGroup(new GGroup());
    GLine* line = Line(0, {{0, 0}, {1, 1}});
    // The name holds a full pair, D83D DE00, and a lone first half, D800. The literal is split
    // before "c" because c would otherwise be read as another hex digit.
    const std::u16string name = u"a\U0001F600b\xD800" u"c";
    line->SetName(name.c_str());
    a.GetRootGroup()->AddTail(line);
    const Bytes file = Save(a);
    // Each half is three bytes of its own.
    EXPECT_NE(Body(file).find("GraphName = \"a\xED\xA0\xBD\xED\xB8\x80" "b\xED\xA0\x80" "c\""), std::string::npos);
    GDomain b;
    Load(b, file);
    EXPECT_EQ(std::u16string((*b.GetRootGroup()->FirstMember())->Name()), name);
}
