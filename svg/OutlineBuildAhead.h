#pragma once

#include <vector>

class CSVGElement;
class CSVGElementPath;
class SliceWorkers;

// The outlines of many paths built on several threads at once, ahead of the pass that
// enters them in the shape index. A path's build reads only its own "d" text and writes
// only its own outline and bounds; the threads share nothing else but the model's pool
// and the attribute names, both locked. Each outline comes out as building the paths one
// by one in the drawing's order makes it, and lies in the caller's heap.
class OutlineBuildAhead
{
public:
    // Below this many paths the pass builds them itself: waking threads would cost more.
    static constexpr std::size_t kLeastPaths = 512;
    // Paths a thread takes at a time: few enough that the threads end together.
    static constexpr std::size_t kBatch = 64;
    // Paths built before their outlines are copied to the caller's heap.
    static constexpr std::size_t kRound = 1024;

    // The paths at and below element, down through shapes as the pass walks, whose
    // outline is still to be built and built from their own data alone.
    static void collect(CSVGElement *element, std::vector<CSVGElementPath *> &into);
    // Builds every one; returns when all are built. Only the caller's thread may touch
    // these paths until then.
    static void build(const std::vector<CSVGElementPath *> &paths, SliceWorkers &workers);
};
