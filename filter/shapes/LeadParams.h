#pragma once
#include <cstdint>

// Shape of a lead-in or lead-out (head_lead_type, tail_lead_type).
enum LeadShape : uint32_t { kLeadStraight = 0, kLeadArc = 1 };
// Side of the outline a lead lies on (lead_method).
enum LeadSide : uint32_t { kLeadOutside = 0, kLeadInside = 1 };

// Lead-in, lead-out and overlap parameters of a polyline.
struct LeadParams {
    uint32_t auto_lead;
    uint32_t head_lead;
    uint32_t tail_lead;
    uint32_t head_lead_type;     // a LeadShape
    uint32_t tail_lead_type;
    uint32_t reserved20;
    double head_lead_length;
    double tail_lead_length;
    double head_lead_redius;
    double tail_lead_redius;
    double head_lead_angle;
    double tail_lead_angle;
    uint32_t auto_angle;
    uint32_t lead_method;        // a LeadSide
    double overlap_length;
};

// All 0 but auto_angle 1.
LeadParams* InitLeadParams(LeadParams* p);
