#pragma once
#include <cstdint>
#include <vector>

#include "GPoint.h"
#include "filter/platform/DrawTypes.h"

class GGraph;
struct GVector;
namespace drawfilter::platform { class DrawContext; }

// Creation of graphs from FLAT records. Each graph class registers one creator for its
// type code; the group reader and the stream reader create members only through here.
//
// A creator gets a record whose declared size has been checked against its parent and
// the buffer and is at least the 2424-byte common part. It returns the new object, or
// null to refuse an inconsistent record (for example a point count that does not fit
// the size), which makes the whole stream fail. depth is the nesting level, for
// containers that read nested records themselves.
using GraphFromFlatFn = GGraph* (*)(const uint8_t* record, uint32_t size, int depth);

enum class FlatCreate { Created, Skipped, Refused };

// Deepest nesting of container records that a reader accepts.
constexpr int kMaxFlatDepth = 512;

void RegisterGraphFromFlat(uint32_t type, GraphFromFlatFn creator);
GraphFromFlatFn GraphCreatorFor(uint32_t type);

// Skipped: no creator for this type (a class not built, or an unknown type).
FlatCreate CreateGraphFromFlat(const uint8_t* record, uint32_t size, int depth, GGraph** out);

// Questions that the group bookkeeping asks about polylines and general Bézier objects;
// their classes install the answers. Until then every answer is false.
struct GraphKindHooks {
    bool (*isSolidLine)(const GGraph*);       // a polyline whose line type is 0
    bool (*isPathLine)(const GGraph*);        // a polyline whose work method is 0
    bool (*isBentOpenPath)(const GGraph*);    // a polyline or general Bézier with >= 2 points that is not straight
};
void SetGraphKindHooks(const GraphKindHooks& hooks);
const GraphKindHooks& GetGraphKindHooks();
bool IsSolidLine(const GGraph* g);
bool IsPathLine(const GGraph* g);
bool IsBentOpenPath(const GGraph* g);

// What the core asks of a polyline (its class lives above the core and installs
// the answers). Until then a polyline has no segments and no vertex handles.
using SegmentVisitor = int (*)(void* context, const GPoint& a, const GPoint& b);
struct PolylineHooks {
    // Visits the segments in order; returns the first non-zero visitor result, else 0.
    int (*forEachSegment)(GGraph* line, SegmentVisitor visit, void* context);
    void (*drawNodeMarks)(GGraph* line, int32_t scale, drawfilter::platform::DrawContext* dc, double originX,
                          double originY, int32_t viewWidth, int32_t viewHeight, int32_t mode, uint32_t background,
                          const double query[4]);
    void (*clearNodeSelection)(GGraph* line);
    void (*drawNodeDrag)(GGraph* line, int32_t scale, drawfilter::platform::DrawContext* dc, double originX,
                         double originY, int32_t viewWidth, int32_t viewHeight, uint32_t background,
                         const GVector& offset);
    // Appends the device points a filled drawing of the line fills; false when it fills nothing.
    bool (*fillRing)(GGraph* line, drawfilter::platform::DrawContext* mapDc, const GVector& origin,
                     std::vector<drawfilter::platform::DevPoint>& ring);
};
void SetPolylineHooks(const PolylineHooks& hooks);
const PolylineHooks& GetPolylineHooks();
