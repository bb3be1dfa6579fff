/*
 * Pins how SXmlDoc parses, edits and writes XML, including its departures from the standard. Most
 * cases go through RoundText, which parses a string, serialises the tree and compares the
 * normalised text. Parse returns the number of bytes consumed, and Serialize returns the size
 * needed whether or not it writes. Malformed or truncated input raises no error: what was read up
 * to that point stays in the tree. The remaining tests work on elements and attributes directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/core/EDomainError.h"
#include "filter/core/SXmlDoc.h"

namespace {
// Parses, serialises and returns the text without the byte-order mark.
std::string RoundText(const std::string& in, uint32_t* consumed = nullptr)
{
    SXmlDoc doc;
    uint32_t n = doc.Parse(in.data(), uint32_t(in.size()));
    if (consumed) *consumed = n;
    // The first call only measures. The size includes the three bytes of the byte-order mark but
    // no terminator, so out matches the written text exactly.
    uint32_t need = doc.Serialize(nullptr, 0);
    std::string out(need, '\0');
    EXPECT_EQ(doc.Serialize(&out[0], need), need);
    EXPECT_EQ(out.substr(0, 3), "\xEF\xBB\xBF");
    return out.substr(3);
}

const char kConfigTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<drawfilter>\r\n\t<FilePath value=\"\"/>\r\n"
    "\t<Precision value=\"1016\"/>\r\n\t<showDialog value=\"1\"/>\r\n\t<bMoveToOrigin value=\"0\"/>\r\n"
    "\t<bUnit value=\"0\"/>\r\n</drawfilter>\r\n";
} // namespace

TEST(SXmlDoc, ConfigurationTemplate)
{
    std::string in = kConfigTemplate;
    SXmlDoc doc;
    EXPECT_EQ(doc.Parse(in.data(), uint32_t(in.size())), in.size());
    // The XML declaration is kept as a child of its own beside the root element.
    ASSERT_EQ(doc.ChildCount(), 2u);
    SXmlElem* decl = doc.FirstChild();
    EXPECT_EQ(decl->Kind(), uint32_t(SXmlElem::Instruction));
    EXPECT_STREQ(decl->PickupAttr("version").CStr(), "1.0");
    SXmlElem* root = doc.FindChild("drawfilter");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ChildCount(), 5u);
    // Depth starts at 1 for the document's direct children, so the settings below the root are at
    // 2.
    EXPECT_EQ(root->Depth(), 1u);
    EXPECT_STREQ(root->FindChild("Precision")->PickupAttr("value").CStr(), "1016");
    EXPECT_EQ(root->FindChild("Precision")->Depth(), 2u);
    // Writing normalises the layout: tabs become two spaces per level, the equals sign gets a
    // space on each side, and encoding comes before version whatever the input order.
    EXPECT_EQ(RoundText(in),
              "<?xml encoding = \"utf-8\" version = \"1.0\"?>\r\n<drawfilter>\r\n"
              "  <FilePath value = \"\"/>\r\n  <Precision value = \"1016\"/>\r\n  <showDialog value = \"1\"/>\r\n"
              "  <bMoveToOrigin value = \"0\"/>\r\n  <bUnit value = \"0\"/>\r\n</drawfilter>\r\n");
}

TEST(SXmlDoc, ParseSerializeTable)
{
    struct Case { const char* name; std::string in; std::string out; };
    // An ampersand that starts no known entity is kept in an attribute value and written as &amp;,
    // but dropped from text. When an element has text, only the text is written: in "last text
    // piece wins" the later piece replaces the earlier one and the child b does not appear. A
    // closing tag ends the innermost open element whatever its name. Input cut off inside a value
    // or text keeps what was read, while an unterminated comment or CDATA section adds nothing.
    const std::vector<Case> cases = {
        {"text with entity", "<a>x &lt; y</a>", "<a>x &lt; y</a>\r\n"},
        {"empty element", "<a/>", "<a/>\r\n"},
        {"quote in value", "<a v=\"say &vt;hi&vt;\"/>", "<a v = \"say &vt;hi&vt;\"/>\r\n"},
        {"single quotes and unquoted", "<a b='1' c=2 d/>", "<a c = \"2\" d = \"\" b = \"1\"/>\r\n"},
        {"other ampersand kept in value", "<a v=\"A&B\"/>", "<a v = \"A&amp;B\"/>\r\n"},
        {"other ampersand dropped in text", "<a>A&B</a>", "<a>AB</a>\r\n"},
        {"nesting", "<r><s><t/></s><u>v</u></r>",
         "<r>\r\n  <s>\r\n    <t/>\r\n  </s>\r\n  <u>v</u>\r\n</r>\r\n"},
        {"last text piece wins", "<a>one<b/>two</a>", "<a>two</a>\r\n"},
        {"cdata", "<a><![CDATA[<x&y>]]></a>", "<a>\r\n  <![CDATA[<x&y>]]>\r\n</a>\r\n"},
        {"empty cdata", "<a><![CDATA[]]></a>", "<a>\r\n  <![CDATA[]]>\r\n</a>\r\n"},
        {"utf-8 bom", "\xEF\xBB\xBF<a k=\"\xC3\xA9\"/>", "<a k = \"\xC3\xA9\"/>\r\n"},
        {"comment skipped", "<a><!-- c --><b/></a>", "<a>\r\n  <b/>\r\n</a>\r\n"},
        {"doctype skipped", "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", "<a/>\r\n"},
        {"closing name not compared", "<a><b></c></a>", "<a>\r\n  <b/>\r\n</a>\r\n"},
        {"truncated in value", "<a k=\"unterminated", "<a k = \"unterminated\"/>\r\n"},
        {"truncated in content", "<a><b>text", "<a>\r\n  <b>text</b>\r\n</a>\r\n"},
        {"unterminated comment refused", "<a/><!-- never closed", "<a/>\r\n"},
        {"unterminated cdata refused", "<a/><![CDATA[abc", "<a/>\r\n"},
        {"stray char in instruction", "<?pi a=1 =?><b/>", "<?pi a = \"1\"?>\r\n<b/>\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundText(c.in), c.out) << c.name;
}

TEST(SXmlDoc, AttributesComeOutInBucketOrder)
{
    SXmlElem e("n", "", SXmlElem::Element);
    e.SetAttr("version", "1");
    e.SetAttr("value", "2");
    e.SetAttr("encoding", "3");
    std::vector<std::string> names;
    for (SXmlAttr* a = e.FirstAttribute(); a; a = e.NextAttribute(a)) names.push_back(e.AttributeName(a).CStr());
    // Insertion order was version, value, encoding. The order seen here follows from the hash
    // buckets, so changing the hash or the bucket count would also change the text that Serialize
    // writes.
    EXPECT_EQ(names, (std::vector<std::string>{"encoding", "version", "value"}));
    e.SetAttr("value", "9");
    EXPECT_STREQ(e.PickupAttr("value").CStr(), "9");
    SXmlAttr* v = e.FirstAttribute();
    // RemoveAttribute returns the attribute that follows the removed one, so a loop can delete
    // while it walks. Here encoding goes and version is next.
    v = e.RemoveAttribute(v);
    EXPECT_STREQ(e.AttributeName(v).CStr(), "version");
    EXPECT_EQ(e.HasAttr("encoding"), 0);
}

TEST(SXmlDoc, PickupAttrThrowsWithoutAttributeMap)
{
    // An element that never had an attribute set has no map, and PickupAttr throws on it, while
    // HasAttr just answers 0. Once any attribute exists, as in the second element, a missing name
    // gives an empty string instead.
    SXmlElem bare("a", "", SXmlElem::Element);
    EXPECT_EQ(bare.HasAttr("x"), 0);
    try {
        bare.PickupAttr("x");
        FAIL() << "no exception";
    } catch (const EDomainError& e) {
        EXPECT_EQ(std::u16string(e.Message()), u"SXmlElem::PickupAttr error: No attribute.");
    }
    SXmlElem with("a", "", SXmlElem::Element);
    with.SetAttr("y", "1");
    EXPECT_STREQ(with.PickupAttr("x").CStr(), "");
}

TEST(SXmlDoc, ShortBufferKeepsDocument)
{
    SXmlDoc doc;
    std::string in = "<a/><b/>";
    doc.Parse(in.data(), uint32_t(in.size()));
    // Three bytes are too few, while the four of "<a/>" are accepted in the next test. A refused
    // call returns 0 before touching the tree, so the two elements parsed earlier remain.
    EXPECT_EQ(doc.Parse("<a>", 3), 0u);
    EXPECT_EQ(doc.Parse(nullptr, 10), 0u);
    EXPECT_EQ(doc.ChildCount(), 2u);
}

TEST(SXmlDoc, ParseStopsAtGivenLength)
{
    // the buffer continues past the length: nothing beyond it is read
    std::string in = "<a/><b/>";
    SXmlDoc doc;
    EXPECT_EQ(doc.Parse(in.data(), 4), 4u);
    EXPECT_EQ(doc.ChildCount(), 1u);
}

TEST(SXmlDoc, NestingDepthIsLimited)
{
    std::string in;
    for (int i = 0; i < 100000; ++i) in += "<a>";
    SXmlDoc doc;
    uint32_t n = doc.Parse(in.data(), uint32_t(in.size()));
    // The input holds 300000 bytes of opening tags. The parser gives up at its depth limit, which
    // shows as fewer bytes consumed than supplied.
    EXPECT_LT(n, in.size());
    uint32_t depth = 0;
    // Following first children reaches the deepest element, because each level holds a single
    // child.
    for (SXmlElem* e = doc.FirstChild(); e; e = e->FirstChild()) depth = e->Depth();
    EXPECT_LE(depth, SXmlDoc::kMaxDepth + 1);
}

TEST(SXmlDoc, SerializeRefusesSmallBuffer)
{
    SXmlDoc doc;
    doc.AddElement("a", "", SXmlElem::Element);
    uint32_t need = doc.Serialize(nullptr, 0);
    std::string buf(need, 'Z');
    EXPECT_EQ(doc.Serialize(&buf[0], need - 1), need);
    // One byte short is enough for refusal, and the untouched Z pattern shows that no partial text
    // was written.
    EXPECT_EQ(buf, std::string(need, 'Z'));
}

TEST(SXmlDoc, AssignCopiesDeep)
{
    std::string in = "<r k=\"v\"><c>t</c><![CDATA[xy]]></r>";
    SXmlDoc a;
    a.Parse(in.data(), uint32_t(in.size()));
    SXmlDoc b(a);
    // Emptying the source before looking at the copy would expose any node or string that the two
    // still shared.
    a.Clear();
    SXmlElem* r = b.FindChild("r");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->PickupAttr("k").CStr(), "v");
    EXPECT_STREQ(r->FindChild("c")->Value().CStr(), "t");
    // The CDATA section is a child in its own right, placed after c in document order.
    SXmlElem* cd = r->NextChild(r->FindChild("c"));
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->CDataLength(), 2u);
    // Like RemoveAttribute, RemoveChild returns the following sibling, here the CDATA node, which
    // is then the only child left.
    EXPECT_EQ(r->RemoveChild(r->FirstChild()), cd);
    EXPECT_EQ(r->ChildCount(), 1u);
}
