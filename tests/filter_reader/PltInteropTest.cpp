// Plot files written by other programs import without error, and the
// drawing's extent matches what hp2xx reads from the same file.
#include "filter/reader/PltReader.h"

#include "Hp2xx.h"

#include "filter/core/GBox.h"
#include "filter/core/GGroup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hp2xx::Have;
using hp2xx::Shell;
using hp2xx::Slurp;

// Imports in plot units as they stand.
std::unique_ptr<GGroup> Import(const std::string& plt)
{
    std::vector<char> text(plt.begin(), plt.end());
    // The added semicolon lies just past the size given to Scan, so the text has one readable byte
    // behind its end.
    text.push_back(';');
    PltReader::Options o;
    o.unit = 1;
    PltReader reader(o, nullptr, nullptr, {});
    EXPECT_EQ(PltReader::Finished, reader.Scan(text.data(), plt.size()));
    // The caller owns the root from here on; the reader itself ends with this function.
    return std::unique_ptr<GGroup>(reader.TakeRoot());
}

// An ASSERT that fails in here leaves only this helper, so the calling test still removes its
// files.
void CompareWithHp2xx(const std::string& path)
{
    std::string plt = Slurp(path);
    ASSERT_FALSE(plt.empty());
    std::unique_ptr<GGroup> root = Import(plt);
    ASSERT_FALSE(root->IsEmpty());
    GBox ours;
    root->GetBoundRect(ours);
    // With the variable set, prints the box of each root member, which shows the one that
    // stretches the extent. A group counts as one box.
    if (std::getenv("PLT_INTEROP_DUMP"))
        for (GGraph::Position p = root->FirstMember(); p; p = root->NextMember(p)) {
            GBox b;
            (*p)->GetBoundRect(b);
            std::fprintf(stderr, "type %u box (%g, %g) - (%g, %g)\n", (*p)->Type(), b.min.x, b.min.y, b.max.x, b.max.y);
        }
    GBox theirs;
    ASSERT_TRUE(hp2xx::Range(path, &theirs));
    // Each side may differ by one plot unit: 1100 against 1100.6 passes, 1100 against 1101.5 does
    // not.
    EXPECT_NEAR(theirs.min.x, ours.min.x, 1.0);
    EXPECT_NEAR(theirs.min.y, ours.min.y, 1.0);
    EXPECT_NEAR(theirs.max.x, ours.max.x, 1.0);
    EXPECT_NEAR(theirs.max.y, ours.max.y, 1.0);
}

std::string Temp(const char* name)
{
    return std::string(::testing::TempDir()) + "/" + std::to_string(getpid()) + "_" + name;
}

} // namespace

TEST(PltInterop, Hp2xxHpglOutput)
{
    if (!Have("hp2xx")) GTEST_SKIP() << "hp2xx not installed";
    std::string src = Temp("interop_src.plt");
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before hp2xx opens it. The strokes span 100 to 3400 in x and 200 to 2300 in y.
    std::ofstream(src) << "IN;SP1;PU100,200;PD1100,200,1100,900,100,900,100,200;PU;SP2;PU2000,2000;PD2600,2300;"
                          "PU500,1500;PD700,1900,900,1500;PU;SP1;PU3000,500;PD3400,500,3400,800;PU;\n";
    std::string out = Temp("interop_hp2xx.hpgl");
    Shell("hp2xx -m hpgl -f '" + out + "' '" + src + "' 2>&1");
    // Both sides read the converted file, so any scaling done by the conversion does not matter.
    CompareWithHp2xx(out);
    std::remove(src.c_str());
    std::remove(out.c_str());
}

TEST(PltInterop, PstoeditHpglOutput)
{
    // hp2xx is needed here too, as it supplies the extent to compare with.
    if (!Have("hp2xx") || !Have("pstoedit") || !Have("gs")) GTEST_SKIP() << "pstoedit, ghostscript or hp2xx missing";
    std::string ps = Temp("interop.ps");
    // A closed rectangle, a full circle and a Bezier curve, so the extent also depends on how
    // curves are written out.
    std::ofstream(ps) << "%!PS\n"
                         "newpath 100 100 moveto 300 100 lineto 300 250 lineto 100 250 lineto closepath stroke\n"
                         "newpath 400 400 80 0 360 arc stroke\n"
                         "newpath 150 500 moveto 200 600 300 400 350 550 curveto stroke\n"
                         "showpage\n";
    std::string out = Temp("interop_pstoedit.hpgl");
    Shell("pstoedit -f hpgl '" + ps + "' '" + out + "' 2>&1");
    CompareWithHp2xx(out);
    std::remove(ps.c_str());
    std::remove(out.c_str());
}
