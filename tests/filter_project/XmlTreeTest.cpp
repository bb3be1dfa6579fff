// The XML tree under the project file's use: many elements with many attributes set,
// replaced and removed, documents copied into one another, cleared and filled again.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "filter/core/SXmlDoc.h"

namespace {
// The attribute bucket of a name, as the format orders attributes.
uint32_t Bucket(const std::string& key)
{
    uint64_t h = 0;
    for (char c : key)
        h = (h + uint64_t(int64_t(static_cast<signed char>(c)))) * 2u;
    return uint32_t(h) % 11;
}

std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&vt;" : std::string(1, c);
    return out;
}

// What an element should hold: attributes in the order they were first set.
struct Model {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;

    void Set(const std::string& key, const std::string& value)
    {
        for (auto& a : attrs)
            if (a.first == key) {
                a.second = value;
                return;
            }
        attrs.emplace_back(key, value);
    }

    // Its text at depth 2: bucket order, the order of setting within a bucket.
    std::string Text() const
    {
        std::vector<std::pair<std::string, std::string>> sorted = attrs;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return Bucket(a.first) < Bucket(b.first); });
        std::string out = "  <" + name;
        for (const auto& a : sorted)
            out += " " + a.first + " = \"" + Escaped(a.second) + "\"";
        return out + "/>\r\n";
    }
};

std::string Text(const SXmlDoc& doc)
{
    std::string out(doc.Serialize(nullptr, 0), '\0');
    doc.Serialize(&out[0], uint32_t(out.size()));
    return out.substr(3);
}

// A random document of `count` elements under "root", and the text it must give.
std::string Fill(SXmlDoc& doc, uint32_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    const char* const names[] = {"layer_id", "points", "NestAngle", "GraphName", "center", "x", "a&b", "ManualDot",
                                 "FitError", "lock", "q\"", "dots", "rotate", "ShowText", "k1", "k2", "k3"};
    SXmlElem* root = doc.AddElement("root", "", SXmlElem::Element);
    std::string want = "<root>\r\n";
    for (uint32_t i = 0; i < count; ++i) {
        Model m{random() % 5 ? "line" : "ellipse", {}};
        SXmlElem* e = root->AddElement(m.name.c_str(), "", SXmlElem::Element);
        for (int k = int(random() % 40); k > 0; --k) {
            const std::string key = names[random() % (sizeof names / sizeof *names)];
            std::string value;
            switch (random() % 4) {
            case 0: value = random() % 2 ? "true" : "false"; break;                        // recurring
            case 1: value = std::to_string(random()); break;                                 // unique, short
            case 2: value = std::string(random() % 400, char('a' + random() % 26)); break;  // long
            default: value = "<&\">" + std::to_string(random() % 7); break;                 // escaped
            }
            e->SetAttr(key.c_str(), value.c_str());
            m.Set(key, value);
        }
        want += m.Text();
    }
    return want + "</root>\r\n";
}
} // namespace

TEST(XmlTree, ManyElementsComeOutAsTheirAttributesWereSet)
{
    SXmlDoc doc;
    const std::string want = Fill(doc, 3000, 1);
    EXPECT_EQ(Text(doc), want);
    // Read back, copied into a document of its own names, and copied again after the
    // source is gone: the same text.
    SXmlDoc read;
    read.Parse(want.data(), uint32_t(want.size()));
    EXPECT_EQ(Text(read), want);
    SXmlDoc copy;
    copy.AddElement("old", "", SXmlElem::Element)->SetAttr("GraphName", "kept?");
    copy = read;
    read.Clear();
    EXPECT_EQ(Text(copy), want);
    SXmlDoc again(copy);
    copy.Clear();
    EXPECT_EQ(Text(again), want);
}

TEST(XmlTree, BeyondTheSharedValuesEveryValueStillComesBack)
{
    // More distinct short values than the document shares.
    SXmlDoc doc;
    SXmlElem* root = doc.AddElement("root", "", SXmlElem::Element);
    for (uint32_t i = 0; i < 100000; ++i)
        root->AddElement("e", "", SXmlElem::Element)->SetAttr("v", std::to_string(i).c_str());
    uint32_t i = 0;
    for (SXmlElem* e = root->FirstChild(); e; e = root->NextChild(e), ++i)
        ASSERT_STREQ(e->PickupAttr("v").CStr(), std::to_string(i).c_str());
    EXPECT_EQ(i, 100000u);
}

TEST(XmlTree, ReplacedAndRemovedAttributesAndChildren)
{
    SXmlElem e("e", "", SXmlElem::Element);
    e.SetAttr("a", "a long value that is longer than the one after it");
    e.SetAttr("b", "true");
    e.SetAttr("a", "short");
    e.SetAttr("b", std::string(200, 'x').c_str());
    e.SetAttr("b", "false");
    EXPECT_STREQ(e.PickupAttr("a").CStr(), "short");
    EXPECT_STREQ(e.PickupAttr("b").CStr(), "false");
    for (SXmlAttr* a = e.FirstAttribute(); a;)
        a = e.RemoveAttribute(a);
    EXPECT_EQ(e.FirstAttribute(), nullptr);
    EXPECT_STREQ(e.PickupAttr("a").CStr(), "");  // the map stays, empty

    SXmlDoc doc;
    SXmlElem* root = doc.AddElement("r", "", SXmlElem::Element);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1000; ++i)
            root->AddElement("c", "", SXmlElem::Element)->AddElement("d", "text & more", SXmlElem::Element);
        for (SXmlElem* c = root->FirstChild(); c;)
            c = root->RemoveChild(c);
        EXPECT_EQ(root->ChildCount(), 0u);
    }
    EXPECT_EQ(root->RemoveChild(&e), nullptr);  // not its child
    root->AddText("\0\1", 2);
    EXPECT_EQ(Text(doc), std::string("<r>\r\n  <![CDATA[\0\1", 18) + "]]>\r\n</r>\r\n");
    doc.Clear();
    EXPECT_EQ(doc.FindChild("r"), nullptr);
    doc.AddElement("r", "v", SXmlElem::Element);
    EXPECT_EQ(Text(doc), "<r>v</r>\r\n");
}
