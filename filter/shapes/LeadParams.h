#pragma once
#include <cstdint>

// Lead-in, lead-out and overlap parameters of a polyline.
struct LeadParams {
    uint32_t auto_lead;
    uint32_t head_lead;
    uint32_t tail_lead;
    uint32_t head_lead_type;     // 0 straight, 1 arc
    uint32_t tail_lead_type;
    uint32_t reserved20;
    double head_lead_length;
    double tail_lead_length;
    double head_lead_redius;
    double tail_lead_redius;
    double head_lead_angle;
    double tail_lead_angle;
    uint32_t auto_angle;
    uint32_t lead_method;        // 0 outer side, 1 inner side
    double overlap_length;
};

// All 0 but auto_angle 1.
LeadParams* InitLeadParams(LeadParams* p);
