// The import on all cores gives the drawing, the layers and the FLAT bytes
// of the import in one piece, whatever the parts.
#include "filter/reader/PltParallelReader.h"
#include "filter/reader/PltReader.h"

#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<uint8_t> flat;
    std::vector<PltReader::LayerRequest> layers;
    uint32_t members = 0;
};

std::vector<uint8_t> Flat(GGroup* root)
{
    GDomain domain;
    domain.SetRootGroup(root);
    uint8_t* out = nullptr;
    EXPECT_EQ(FLAT_OK, domain.WriteFlat(&out));
    uint32_t size = 0;
    std::memcpy(&size, out + 8, 4);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

template <typename Reader> Read ReadWith(Reader& reader, const std::string& plt)
{
    std::vector<char> text(plt.begin(), plt.end());
    text.push_back(';');
    Read r;
    EXPECT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
    r.layers = reader.Layers();
    GGroup* root = reader.TakeRoot();
    r.members = root->MemberCount();
    r.flat = Flat(root);
    return r;
}

void ExpectSameImport(const std::string& plt, PltReader::Options options, size_t partBytes, bool split = true)
{
    PltReader one(options, nullptr, nullptr, {1});
    Read a = ReadWith(one, plt);
    PltParallelReader::Tuning tuning;
    tuning.minParallelBytes = 0;
    tuning.partBytes = partBytes;
    tuning.threads = 4;
    PltParallelReader many(options, nullptr, nullptr, {1}, tuning);
    Read b = ReadWith(many, plt);
    if (split) {
        EXPECT_GT(many.PartCount(), 2u);
    }
    EXPECT_EQ(a.members, b.members);
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) {
        EXPECT_EQ(a.layers[i].id, b.layers[i].id);
        EXPECT_EQ(a.layers[i].fromPen, b.layers[i].fromPen);
    }
    ASSERT_EQ(a.flat.size(), b.flat.size());
    EXPECT_TRUE(a.flat == b.flat) << "FLAT bytes differ";
}

// Every command, modes and pens, groups and labels, repeated with shifts.
std::string Mixed(int repeats)
{
    const char* pieces[] = {
        "PU0,0;PD400,0,400,400,0,400,0,0;PU;\n",
        "SP2;PA;PU500,500;PD;PA900,500,900,900;PU;PA500,900;\n",
        "PR;PU10,10;PD100,0,0,100,-100,0;PA;PU;\n",
        "PU0,0;PD100,0;PU;\nPD100,100;PU;PD200,100;\n",
        "PU300,200;PD;AA200,200,90;PD200,400;PU;\n",
        "PU250,150;PD;AT320,80,250,10;PD100,10;PU;\n",
        "SP3;PU200,200;CI100;PD200,350;PU;\n",
        "GS;\nPU0,0;PD50,50;GE;\n",
        "PU100,100;SI0.2,0.3;DI1,1;LBText\003\nPU0,0;\n",
        "BZ1,1,2,2,30,30,4,4,5,5,60,60;PU;\n",
        "IR0,0,1000,1000;SC0,100,0,100;PU10,10;PD20,20;PU;SC;\n",
        "DT*;LBStar*PU;SP1;\n",
        "PU0,0;PD10,10;PU10,10;PD20,0;PU;PD30,10;\n",
        "pu1,1;IN;PU;PD;PA40,40;PU;\n",
    };
    std::string out = "IN;SP1;";
    for (int i = 0; i < repeats; ++i) {
        out += "PU" + std::to_string(i % 50 * 37) + "," + std::to_string(i * 13) + ";";
        out += pieces[i % (sizeof pieces / sizeof pieces[0])];
        out += "SP" + std::to_string(1 + i % 5) + ";";
    }
    return out + "GE;\n";
}

} // namespace

TEST(PltParallel, SameDrawingAndFlatAsOnePiece)
{
    PltReader::Options o;
    // A part at every place the text can be split.
    ExpectSameImport(Mixed(120), o, 1);
    std::string plt = Mixed(600);
    for (size_t part : {64u, 300u, 4096u}) {
        SCOPED_TRACE(part);
        ExpectSameImport(plt, o, part);
    }
    o.unit = 1;
    o.moveToOrigin = 1;
    ExpectSameImport(plt, o, 500);
    o.precision = 1000;
    o.unit = 0;
    ExpectSameImport(plt, o, 200);
}

TEST(PltParallel, EdgesOfTheText)
{
    PltReader::Options o;
    // Groups left open at the end join the drawing as in one piece; while a
    // group is open the text is not split.
    ExpectSameImport("GS;\nPU0,0;PD10,0;GE;\n" + Mixed(100) + "GS;\nGS;\n", o, 100);
    ExpectSameImport(Mixed(100) + "PG;" + Mixed(100) + "PG;", o, 100);
    // The continuation at the start keeps the start in one part.
    ExpectSameImport("CI50;PD0,0,100,0;" + Mixed(80), o, 100);
    // Nothing to split: short and empty texts.
    ExpectSameImport("PU0,0;PD1,1;", o, 1, false);
    ExpectSameImport("", o, 1, false);
}

// A drawing large enough to be written on several cores: each record sits
// where the member, written alone, puts it.
TEST(PltParallel, FlatWrittenOnAllCoresKeepsEachRecordInPlace)
{
    std::string plt = Mixed(8000);
    std::vector<char> text(plt.begin(), plt.end());
    text.push_back(';');
    PltReader reader(PltReader::Options(), nullptr, nullptr, {});
    ASSERT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
    GDomain domain;
    domain.SetRootGroup(reader.TakeRoot());
    GGroup* root = domain.GetRootGroup();
    ASSERT_GT(root->MemberCount(), 6000u);
    uint8_t* out = nullptr;
    ASSERT_EQ(FLAT_OK, domain.WriteFlat(&out));
    uint32_t off = 16 + 2432 + 1088 * domain.LayerCount();
    int checked = 0;
    for (GGraph::Position p = root->FirstMember(); p; p = root->NextMember(p)) {
        uint32_t size = (*p)->WriteFlat(0, nullptr);
        std::vector<uint8_t> alone(size);
        (*p)->WriteFlat(size, alone.data());
        ASSERT_EQ(0, std::memcmp(alone.data(), out + off, size)) << "member " << checked;
        off += size;
        ++checked;
    }
    uint32_t total = 0;
    std::memcpy(&total, out + 8, 4);
    EXPECT_EQ(total, off);
    std::free(out);
}
