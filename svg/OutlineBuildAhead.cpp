#include "OutlineBuildAhead.h"

#include "CSVGElementPath.h"
#include "svg/context/CSVGElementType.h"
#include "svg/context/SliceWorkers.h"

#include <algorithm>
#include <atomic>

namespace {

// A path with shapes below it reads their state in its build: those stay with the pass.
bool buildsAlone(const CSVGElement *element)
{
    const QVector<CSVGElement *> &children = element->children();
    return std::none_of(children.cbegin(), children.cend(), [](const CSVGElement *c) { return c->isShape(); });
}

} // namespace

void OutlineBuildAhead::collect(CSVGElement *element, std::vector<CSVGElementPath *> &into)
{
    if (!element || !element->isShape())
        return;
    if (element->typeId() == CSVGElementType::Path) {
        if (element->isGeometryDirty() && buildsAlone(element))
            into.push_back(static_cast<CSVGElementPath *>(element));
        return;
    }
    for (CSVGElement *child : element->children())
        collect(child, into);
}

void OutlineBuildAhead::build(const std::vector<CSVGElementPath *> &paths, SliceWorkers &workers)
{
    // In rounds: after each the outlines come over to this thread's heap, and the
    // workers' heaps take the next round's into the memory they just let go of.
    for (std::size_t start = 0; start < paths.size(); start += kRound) {
        const std::size_t end = std::min(paths.size(), start + kRound);
        std::atomic<std::size_t> next{start};
        workers.run([&paths, &next, end](int) {
            for (;;) {
                const std::size_t first = next.fetch_add(kBatch, std::memory_order_relaxed);
                if (first >= end)
                    return;
                const std::size_t last = std::min(end, first + kBatch);
                for (std::size_t i = first; i < last; ++i)
                    paths[i]->buildPath();
            }
        });
        for (std::size_t i = start; i < end; ++i)
            paths[i]->copyOutlineHere();
    }
}
