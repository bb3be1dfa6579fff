#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "DotTestSupport.h"
#include "RasterTestSupport.h"
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/core/GLayer.h"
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

} // namespace
