#include <gtest/gtest.h>

#include <memory>

#include "filter/shapes/LinePointStore.h"

// The memory checkers see a point freed the wrong way, twice, or never.
TEST(LinePointStore, MadeAndHandedOverPointsEachGoBackTheirWay)
{
    LinePointStore store;
    store.Reserve(2);
    GPoint* made = store.Make(GPoint(1, 2));
    auto given = std::make_unique<GPoint>(3, 4);
    GPoint* raw = given.get();
    EXPECT_EQ(store.Adopt(std::move(given)), raw);   // keeps its address
    EXPECT_EQ(store.Adopt(nullptr), nullptr);
    EXPECT_EQ(raw->x, 3);
    EXPECT_EQ(made->y, 2);

    store.Free(made);
    EXPECT_EQ(store.Make(GPoint(5, 6)), made);       // the slot is used again
    store.Free(raw);                                 // deleted, not put among the slots
    EXPECT_NE(store.Make(GPoint(7, 8)), raw);
    store.Free(nullptr);

    GPoint* twice = new GPoint(9, 9);
    store.Adopt(std::unique_ptr<GPoint>(twice));
    store.Adopt(std::unique_ptr<GPoint>(twice));     // handed over again: still one owner
    EXPECT_EQ(twice->x, 9);
    store.Adopt(std::make_unique<GPoint>(0, 0));
    store.Release();                                 // everything at once
    EXPECT_EQ(store.Make(GPoint(1, 1))->x, 1);
}
