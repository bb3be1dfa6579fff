// Inputs that once broke the reader (fuzzing finds join plt_regressions/):
// each is read as the fuzz target reads it, and the drawing it gives and its
// FLAT buffer are checked.
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GraphType.h"
#include "filter/reader/LimitSets.h"
#include "filter/reader/PltReader.h"
#include "filter/shapes/GEllipse.h"
#include "filter/shapes/GLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

namespace {

// The drawing in short: per member its type letter and layer, line points
// and circle centres and radii in whole micrometres, groups in brackets.
std::string Summary(GGroup* g)
{
    std::string out;
    char buf[96];
    for (GGraph::Position p = g->FirstMember(); p; p = g->NextMember(p)) {
        GGraph* m = *p;
        switch (m->Type()) {
        case GT_LINE:
            std::snprintf(buf, sizeof buf, "L%u(", m->LayerId());
            out += buf;
            for (const ShapeVertex& v : static_cast<GLine*>(m)->Vertices()) {
                std::snprintf(buf, sizeof buf, " %.0f,%.0f", v.x, v.y);
                out += buf;
            }
            out += ")";
            break;
        case GT_ELLIPSE: {
            GEllipse* e = static_cast<GEllipse*>(m);
            std::snprintf(buf, sizeof buf, "E%u(%.0f,%.0f r%.0f)", m->LayerId(), e->Center().x, e->Center().y,
                          e->RadiusA());
            out += buf;
            break;
        }
        case GT_GROUP:
            std::snprintf(buf, sizeof buf, "G%u[", m->LayerId());
            out += buf + Summary(static_cast<GGroup*>(m)) + "]";
            break;
        default:
            std::snprintf(buf, sizeof buf, "T%u:%u", m->Type(), m->LayerId());
            out += buf;
        }
    }
    return out;
}

struct Outcome {
    std::string drawing;
    std::set<uint32_t> layers; // layers the read asks for
    bool flat = false;         // the FLAT buffer was written
};

// The fuzz target's reading: options from the first byte, then the text.
Outcome ReadLikeTheFuzzer(const std::string& input)
{
    Outcome o;
    if (input.empty()) return o;
    const uint8_t mode = static_cast<uint8_t>(input[0]);
    std::vector<char> text(input.begin() + 1, input.end());
    text.push_back(';');
    PltReader::Options options;
    options.precision = (mode & 1) ? 1016.0 : 1.0;
    options.unit = (mode >> 1) & 1;
    options.moveToOrigin = (mode >> 2) & 1;
    LimitSets limits;
    if (mode & 8) {
        limits.Set(0, 0.0, 5.0, 3);
        limits.Set(1, 5.0, 1e9, 300);
    }
    PltReader reader(options, &limits, nullptr, {});
    if (reader.Scan(text.data(), text.size() - 1) != PltReader::Finished) return o;
    for (const PltReader::LayerRequest& r : reader.Layers()) o.layers.insert(r.id);
    GDomain domain;
    domain.SetRootGroup(reader.TakeRoot());
    o.drawing = Summary(domain.GetRootGroup());
    uint8_t* out = nullptr;
    if (domain.WriteFlat(&out) == FLAT_OK && out) {
        o.flat = true;
        std::free(out);
    }
    return o;
}

} // namespace

TEST(PltRegression, KeptInputs)
{
    // What each kept input imports to.
    const std::map<std::string, Outcome> expected = {
        // The continued line never destroys the circle before it; the circle
        // (2.5 mm) moves to layer 3 by the first limit set.
        {"continue_after_circle", {"L0( 0,0 2500,0 5000,0)E3(2500,0 r1250)", {3}, true}},
        // A scaling of no height, collinear arc points and a huge sweep make
        // no object; the huge pen number still gives a layer below 256.
        {"non_finite", {"", {0}, true}},
        // GS takes the G of the second GS with it; PG closes the first group
        // into the drawing and opens one that stays empty and is dropped.
        {"open_groups", {"G0[]", {}, true}},
    };
    std::string dir = std::string(DRAVO_SOURCE_DIR) + "/tests/filter_reader/plt_regressions";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(nullptr, d);
    int count = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(dir + "/" + e->d_name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        SCOPED_TRACE(e->d_name);
        Outcome got = ReadLikeTheFuzzer(s.str());
        auto want = expected.find(e->d_name);
        ASSERT_NE(expected.end(), want) << "no expected outcome for a kept input";
        EXPECT_EQ(want->second.drawing, got.drawing);
        EXPECT_EQ(want->second.layers, got.layers);
        EXPECT_EQ(want->second.flat, got.flat);
        ++count;
    }
    closedir(d);
    EXPECT_EQ(static_cast<int>(expected.size()), count);
}
