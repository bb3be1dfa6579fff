/*
 * Implements a graph that holds a delay time and no geometry. It is read from and written to a
 * flat record of one fixed size, and exploding it puts a copy of itself into the target.
 */
#include "GDelay.h"

#include "filter/core/GGroup.h"
#include "ShapeRecordIO.h"
#include "FlatDelayRecord.h"

namespace {
using Rec = FlatDelayRecord;
static_assert(GDelay::kFlatSize == sizeof(Rec), "delay record size");
} // namespace

using namespace shaperec;

GDelay::GDelay()
{
    StoreType(GT_DELAY);
    StoreExplodeMask(0xF0);
    StoreClosed(0);
    StoreMovable(0);
}

GDelay::GDelay(const GDelay& other) : GDelay() { CopyFrom(other); }

GDelay::GDelay(const uint8_t* r) : GGraph(r), m_delayTime(U32(r, offsetof(Rec, delay_time))) {}

GDelay* GDelay::FromFlat(const uint8_t* record, uint32_t size, int)
{
    // The record has no variable part, so a longer one is refused as well as a shorter one.
    if (!record || size != kFlatSize)
        return nullptr;
    return new GDelay(record);
}

GDelay::~GDelay() = default;

void GDelay::CopyFrom(const GDelay& o)
{
    if (this == &o)
        return;
    CopyBaseInPlace(o);
    m_delayTime = o.m_delayTime;
}

GGraph* GDelay::Clone() const { return new GDelay(*this); }

uint32_t GDelay::WriteFlat(uint32_t capacity, uint8_t* buffer) const
{
    if (!IsValid())
        return 0;
    // A null or short buffer receives no bytes, only the needed size, so a caller can ask first
    // and allocate afterwards.
    if (!buffer || capacity < kFlatSize)
        return kFlatSize;
    WriteFlatCommon(buffer, kFlatSize);
    PutU32(buffer, offsetof(Rec, delay_time), m_delayTime);
    return kFlatSize;
}

void GDelay::Explode(GGroup* target, Position after, ExplodeMode mode)
{
    if (!IsValid() || !target || !Answers(mode))
        return;
    target->Adopt(std::make_unique<GDelay>(*this), after);
}
