#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "DotTestSupport.h"
#include "RasterTestSupport.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
#include "filter/platform/RecordingDrawContext.h"
#include "filter/raster/BitmapRegistry.h"
#include "filter/raster/GFill.h"
#include "filter/raster/GLattice.h"
#include "filter/raster/GLightGuide.h"

using namespace dottest;

namespace {

template <typename T>
T* Outlined(const Ring& r)
{
    T* g = new T();
    g->SetLayerId(0);
    for (size_t i = 0; i < r.size(); ++i) g->AddEdge(LineSeg(r[i], r[(i + 1) % r.size()]));
    return g;
}

// A fill, a lattice and a light-guide plate in a group, through the whole drawing
// stream and back: the second stream is the first byte for byte. With
// DRAVO_WRITE_DOT_SEED set, the stream is written there (the fuzz seed).
TEST(DotStream, FillLatticeAndPlateSurviveTheDrawingStream)
{
    RegisterRasterClasses();
    GDomain d;
    GLayer* layer = new GLayer();
    layer->SetId(0);
    d.AddLayer(layer);
    GGroup* root = new GGroup();
    root->SetLayerId(0);
    GGroup* inner = new GGroup();
    inner->SetLayerId(0);
    inner->AddTail(Outlined<GFill>(Star(0, 0, 3000, 1200, 5)));
    GLattice* lattice = Outlined<GLattice>(Square(0, 0, 5000, 5000));
    lattice->work_mode = 2;
    lattice->column_mismatch = 1;
    inner->AddTail(lattice);
    GLightGuide* plate = Outlined<GLightGuide>(Ellipse(8000, 5000, 24));
    plate->width = plate->height = 20000;
    inner->AddTail(plate);
    root->AddTail(inner);
    d.SetRootGroup(root);
    uint8_t* first = nullptr;
    ASSERT_EQ(d.WriteFlat(&first), FLAT_OK);
    uint32_t size;
    std::memcpy(&size, first + 8, 4);

    GDomain back;
    const uint8_t* p = first;
    ASSERT_EQ(back.ReadFlat(&p, size), FLAT_OK);
    ASSERT_NE(back.GetRootGroup(), nullptr);
    EXPECT_EQ(back.GetRootGroup()->CountMembers(true), 3u);
    uint8_t* second = nullptr;
    ASSERT_EQ(back.WriteFlat(&second), FLAT_OK);
    const std::vector<uint8_t> a(first, first + size), b(second, second + size);
    EXPECT_EQ(a, b);
    if (const char* seed = std::getenv("DRAVO_WRITE_DOT_SEED")) rastertest::WriteFile(seed, a);
    std::free(first);
    std::free(second);
}

// Streams the fuzzer found slow (a curve read by a walk over many points at every
// dot position): read, generated, handed out and previewed as the fuzz target does.
TEST(DotStream, FuzzFindingsRunToTheirEnd)
{
    RegisterRasterClasses();
    const std::string dir = std::string(DRAVO_SOURCE_DIR) + "/tests/filter_raster/dot_fuzz_findings";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::vector<uint8_t> in = rastertest::ReadFile(entry.path().string());
        GDomain d;
        const uint8_t* p = in.data();
        d.ReadFlat(&p, uint32_t(in.size()));
        std::vector<GGroup*> groups = {d.GetRootGroup()};
        for (size_t i = 0; i < groups.size(); ++i) {
            if (!groups[i]) continue;
            for (GGraph::Position m = groups[i]->FirstMember(); m; m = groups[i]->NextMember(m)) {
                GGraph* g = *m;
                if (g->Type() == GT_GROUP) groups.push_back(static_cast<GGroup*>(g));
                if (g->Type() != GT_FILL && g->Type() != GT_LATTICE && g->Type() != GT_LIGHTGUIDE) continue;
                GGroup out;
                for (ExplodeMode mask : {ExplodeMode::Generate, ExplodeMode::Lines, ExplodeMode::Exact, ExplodeMode::Machine}) g->Explode(&out, nullptr, mask);
                drawfilter::platform::RecordingDrawContext dc(32, 32);
                g->DrawPreview(1, &dc, 0, 0, 32, 32);
            }
        }
        ++files;
    }
    EXPECT_GE(files, 2);
}

} // namespace
