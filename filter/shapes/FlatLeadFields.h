/*
 * Copies the lead settings between a flat record and LeadParams for whichever record type is given
 * as the template argument. The offsets come from that type at compile time, so a record that
 * lacks one of the names does not compile. Reader and writer must cover the same fields with the
 * same widths, or a setting is lost or garbled on a round trip.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "LeadParams.h"
#include "ShapeRecordIO.h"

// Lead fields sit in a different order in each record that carries them; every
// such record names them as LeadParams does, so one reader and one writer serve all.
namespace shaperec {
// No length is passed, so the caller must know that r covers the lead fields of Rec. The same call
// reads auto_lead at 2424 for a path, 2432 for a mixed group and 2484 for a line.
template <typename Rec>
void ReadLeads(const uint8_t* r, LeadParams& lead)
{
    lead.auto_lead = U32(r, offsetof(Rec, auto_lead));
    lead.head_lead = U32(r, offsetof(Rec, head_lead));
    lead.tail_lead = U32(r, offsetof(Rec, tail_lead));
    lead.head_lead_type = U32(r, offsetof(Rec, head_lead_type));
    lead.tail_lead_type = U32(r, offsetof(Rec, tail_lead_type));
    lead.head_lead_length = F64(r, offsetof(Rec, head_lead_length));
    lead.tail_lead_length = F64(r, offsetof(Rec, tail_lead_length));
    lead.head_lead_redius = F64(r, offsetof(Rec, head_lead_redius));
    lead.tail_lead_redius = F64(r, offsetof(Rec, tail_lead_redius));
    lead.head_lead_angle = F64(r, offsetof(Rec, head_lead_angle));
    lead.tail_lead_angle = F64(r, offsetof(Rec, tail_lead_angle));
    lead.auto_angle = U32(r, offsetof(Rec, auto_angle));
    lead.lead_method = U32(r, offsetof(Rec, lead_method));
    lead.overlap_length = F64(r, offsetof(Rec, overlap_length));
}

// Mirror image of ReadLeads; bytes of the record outside the lead fields stay as they were.
template <typename Rec>
void WriteLeads(uint8_t* r, const LeadParams& lead)
{
    PutU32(r, offsetof(Rec, auto_lead), lead.auto_lead);
    PutU32(r, offsetof(Rec, head_lead), lead.head_lead);
    PutU32(r, offsetof(Rec, tail_lead), lead.tail_lead);
    PutU32(r, offsetof(Rec, head_lead_type), lead.head_lead_type);
    PutU32(r, offsetof(Rec, tail_lead_type), lead.tail_lead_type);
    PutF64(r, offsetof(Rec, head_lead_length), lead.head_lead_length);
    PutF64(r, offsetof(Rec, tail_lead_length), lead.tail_lead_length);
    PutF64(r, offsetof(Rec, head_lead_redius), lead.head_lead_redius);
    PutF64(r, offsetof(Rec, tail_lead_redius), lead.tail_lead_redius);
    PutF64(r, offsetof(Rec, head_lead_angle), lead.head_lead_angle);
    PutF64(r, offsetof(Rec, tail_lead_angle), lead.tail_lead_angle);
    PutU32(r, offsetof(Rec, auto_angle), lead.auto_angle);
    PutU32(r, offsetof(Rec, lead_method), lead.lead_method);
    PutF64(r, offsetof(Rec, overlap_length), lead.overlap_length);
}
} // namespace shaperec
