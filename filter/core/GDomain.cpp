/*
 * Manages a drawing's layers and its tree of graphs, and moves both in and out of a FLAT byte
 * stream. The domain owns its layers and the root group; graphs refer to a layer by id, which is
 * looked up by a linear walk when colour or priority is needed. Merging and reading hold incoming
 * objects in temporary owners until they are handed over, so a failure on the way frees them.
 * Writing measures the drawing first and then fills one buffer.
 */
#include "GDomain.h"
#include "filter/core/FlatSizeLimit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FlatGraphRecord.h"
#include "FlatLayerRecord.h"
#include "GGroup.h"
#include "GLayer.h"
#include "HugePages.h"
#include "GraphType.h"


GDomain::GDomain() = default;

GDomain::~GDomain() { Clear(); }

// Takes ownership of the layer and does not look for a duplicate id; LayerById would find the one
// added first.
uint32_t GDomain::AddLayer(GLayer* layer)
{
    if (!layer) return 0;
    m_layers.AddTail(layer);
    return layer->Id();
}

GDomain::LayerPosition GDomain::LayerById(uint32_t id) const
{
    for (LayerPosition p = m_layers.GetHeadPosition(); p; p = m_layers.GetNext(p))
        if ((*p)->Id() == id) return p;
    return nullptr;
}

GDomain::LayerPosition GDomain::LayerByName(const char16_t* name) const
{
    if (!name) return nullptr;
    for (LayerPosition p = m_layers.GetHeadPosition(); p; p = m_layers.GetNext(p)) {
        const char16_t* n = (*p)->Name();
        uint32_t i = 0;
        while (i < 256 && n[i] && n[i] == name[i]) ++i;
        // A stored name may fill its 256 units without a terminator; then the sought name must end
        // exactly there.
        if (i == 256 ? name[i] == 0 : (n[i] == 0 && name[i] == 0)) return p;
    }
    return nullptr;
}

// Exchanges priorities between two layers: if layer 3 has 2 and asks for the 5 of layer 7, layer 7
// gets 2 and layer 3 gets 5. Partners are looked for among ids 0 to 255, and nothing changes when
// none has that priority.
void GDomain::SwapPriority(uint32_t id, uint32_t priority)
{
    if (priority < 1) priority = 1;
    if (priority > 256) priority = 256;
    LayerPosition self = LayerById(id);
    if (!self) return;
    for (uint32_t other = 0; other < 256; ++other) {
        if (other == id) continue;
        LayerPosition o = LayerById(other);
        if (o && (*o)->Prior() == priority) {
            (*o)->SetPrior((*self)->Prior());
            (*self)->SetPrior(priority);
            return;
        }
    }
}

GGroup* GDomain::SetRootGroup(GGroup* group)
{
    // The old tree is cleared and deleted only when a different group comes in; setting the same
    // one again just refreshes its unit and domain.
    if (m_root.get() != group) {
        if (m_root)
            m_root->Clear(true);
        m_root.reset(group);
    }
    if (group) {
        group->SetUnit(m_unit);
        group->SetDomain(this);
    }
    return group;
}

GGraph** GDomain::AddToGroup(GGroup* group, GGraph* graph)
{
    if (!group || !graph) return nullptr;
    graph->SetUnit(group->Unit());
    // Puts the graph in front of its layer's members so that they stay together; a layer new to
    // the group starts at the head.
    GGroup::MemberList* bucket = group->GetLayerBucket(graph->LayerId());
    GGraph** first = (bucket && !bucket->IsEmpty()) ? bucket->GetHeadPosition() : nullptr;
    return first ? group->InsertBefore(first, graph) : group->AddHead(graph);
}

void GDomain::SortAllLayers(GGroup* group)
{
    if (!group) return;
    // Nested groups are sorted before the group that holds them.
    for (GGraph** p = group->FirstMember(true); p; p = group->NextMember(p, true))
        if ((*p)->Type() == GT_GROUP) SortAllLayers(static_cast<GGroup*>(*p));
    group->SortLayers();
}

void GDomain::ApplyColoursTo(GGroup* group)
{
    for (GGraph** p = group->FirstMember(false); p; p = group->NextMember(p, false)) {
        GGraph* m = *p;
        if (m->Type() == GT_GROUP) { ApplyColoursTo(static_cast<GGroup*>(m)); continue; }
        // an array walks its own members once that class exists
        LayerPosition l = LayerById(m->LayerId());
        // A graph whose layer id is unknown keeps its colour.
        if (l) m->SetColor((*l)->Color());
    }
}

void GDomain::ApplyLayerColours(GGroup* group)
{
    if (group) ApplyColoursTo(group);
}

GGraph** GDomain::FirstMemberAbovePriority(uint32_t layerId)
{
    LayerPosition l = LayerById(layerId);
    if (!l || !m_root) return nullptr;
    uint32_t prio = (*l)->Prior();
    // Looks at direct members only: a group is judged by its own layer id, and members with an
    // unknown layer are passed over.
    for (GGraph** p = m_root->FirstMember(false); p; p = m_root->NextMember(p, false)) {
        LayerPosition ml = LayerById((*p)->LayerId());
        if (ml && (*ml)->Prior() > prio) return p;
    }
    return nullptr;
}

GGraph** GDomain::MergeDomain(GDomain& other)
{
    GGroup* src = other.m_root.get();
    if (!src) {
        ApplyLayerColours(m_root.get());
        return nullptr;
    }
    SortAllLayers(src);
    // Both sides must be below 5.0 for an object to be dropped: 4 by 4 goes, 4 by 5 stays.
    auto small = [](GGraph* m) {
        GBox b;
        m->GetBoundRect(b);
        return b.Width() < 5.0 && b.Height() < 5.0;
    };
    for (GGraph** p = src->FirstMember(false); p;) {
        GGraph* m = *p;
        if (m->Type() == GT_GROUP) {
            GGroup* g = static_cast<GGroup*>(m);
            for (GGraph** q = g->FirstMember(false); q;) {
                // Remove returns the position to go on from, so the loop does not advance again
                // after it. A group inside this group is left unmeasured.
                if ((*q)->Type() != GT_GROUP && (*q)->Type() != GT_DRILL && small(*q)) q = g->Remove(q, true);
                else q = g->NextMember(q, false);
            }
            if (g->IsEmpty()) { p = src->Remove(p, true); continue; }
        } else if (m->Type() != GT_DRILL && small(m)) {
            p = src->Remove(p, true);
            continue;
        }
        p = src->NextMember(p, false);
    }
    GGraph** result = nullptr;
    if (!src->IsEmpty()) {
        if (!m_root) SetRootGroup(new GGroup());
        // the other domain gives up its root group, which now belongs to this drawing
        std::unique_ptr<GGroup> taken = std::move(other.m_root);
        // Until the insertion succeeds, taken still owns the group and deletes it on failure.
        result = AddToGroup(m_root.get(), src);
        if (result)
            taken.release();
    }
    ApplyLayerColours(m_root.get());
    return result;
}

void GDomain::ClearLayers()
{
    m_layers.DeleteAll();
}

void GDomain::Clear()
{
    ClearLayers();
    SetRootGroup(nullptr);
    m_readDoc.Clear();
    m_writeDoc.Clear();
}

uint32_t GDomain::WriteFlat(uint8_t** out)
{
    if (!out) return FLAT_FAILED;
    // The whole size first: one allocation, written in place.
    uint64_t total = sizeof(FlatHeader) + uint64_t(m_layers.GetCount()) * sizeof(FlatLayerRecord);
    // Drops a mark left by an earlier measurement, which would otherwise fail this stream.
    flatsize::TakeExceeded();
    const uint32_t rootSize = m_root ? m_root->WriteFlat(0, nullptr) : 0;
    // Two layers and a root of 3000 bytes give 16 + 2 * 1088 + 3000 = 5192.
    total += rootSize;
    // A record too large to write anywhere in the drawing fails the stream: an empty or
    // partial drawing would arrive as a success.
    if (flatsize::TakeExceeded() || total > flatsize::kLargestRecord) return FLAT_FAILED;
    uint8_t* buf = static_cast<uint8_t*>(std::calloc(size_t(total), 1));
    if (!buf) return FLAT_FAILED;
    PreferHugePages(buf, size_t(total));
    *out = buf;
    FlatHeader h{{'F', 'L', 'A', 'T'}, 0, uint32_t(total), 0};
    std::memcpy(buf, &h, sizeof h);
    uint32_t off = sizeof h;
    for (LayerPosition p = m_layers.GetHeadPosition(); p; p = m_layers.GetNext(p))
        off += (*p)->WriteFlat(uint32_t(total) - off, buf + off);
    if (m_root && rootSize <= uint32_t(total) - off) m_root->WriteFlat(rootSize, buf + off);
    return FLAT_OK;
}

uint32_t GDomain::ReadFlat(const uint8_t* const* buffer, uint32_t length)
{
    if (!buffer || !*buffer) return FLAT_FAILED;
    const uint8_t* buf = *buffer;
    if (length < sizeof(FlatHeader)) return FLAT_FAILED;
    FlatHeader h;
    std::memcpy(&h, buf, sizeof h);
    if (h.zero1 != 0) return FLAT_OK;
    if (h.totalSize < sizeof(FlatHeader) || h.totalSize > length) return FLAT_FAILED;
    if (h.totalSize == sizeof(FlatHeader)) return FLAT_OK;

    // Everything is read into new objects first and installed only when the whole stream is sound.
    SOwnedList<GLayer> newLayers;
    std::unique_ptr<GGroup> newRoot;
    bool ok = true;
    uint32_t off = sizeof(FlatHeader);
    while (off < h.totalSize) {
        uint32_t left = h.totalSize - off;
        if (left < sizeof(FlatRecordHead)) { ok = false; break; }
        FlatRecordHead r;
        std::memcpy(&r, buf + off, sizeof r);
        // A size of at least 12 also guarantees that off moves forward, so the loop ends.
        if (r.size < sizeof(FlatRecordHead) || r.size > left) { ok = false; break; }
        if (r.type == GT_LAYER) {
            if (r.size < sizeof(FlatLayerRecord)) { ok = false; break; }
            FlatLayerRecord lr;
            std::memcpy(&lr, buf + off, sizeof lr);
            bool known = LayerById(lr.id) != nullptr;
            for (GLayer** p = newLayers.GetHeadPosition(); p && !known; p = newLayers.GetNext(p)) known = (*p)->Id() == lr.id;
            if (!known) newLayers.Adopt(std::make_unique<GLayer>(lr));
        } else if (r.type == GT_GROUP) {
            std::unique_ptr<GGroup> g(GGroup::FromFlat(buf + off, r.size, 0));
            if (!g) { ok = false; break; }
            // With several group records the last one becomes the root.
            newRoot = std::move(g);
        }
        // Records of other types are stepped over by their size.
        off += r.size;
    }
    if (!ok) return FLAT_FAILED;
    for (GLayer** p = newLayers.GetHeadPosition(); p; p = newLayers.GetNext(p)) AddLayer(*p);
    newLayers.RemoveAll();   // the domain's own list has them now
    if (newRoot) SetRootGroup(newRoot.release());
    return FLAT_OK;
}
