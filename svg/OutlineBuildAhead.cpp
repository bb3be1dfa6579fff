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
    std::atomic<std::size_t> next{0};
    workers.run([&paths, &next](int) {
        for (;;) {
            const std::size_t first = next.fetch_add(kBatch, std::memory_order_relaxed);
            if (first >= paths.size())
                return;
            const std::size_t last = std::min(paths.size(), first + kBatch);
            for (std::size_t i = first; i < last; ++i)
                paths[i]->buildPath();
        }
    });
}
