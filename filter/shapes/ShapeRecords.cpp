#include "ArcParams.h"
#include "LeadParams.h"
#include "LineTypeParams.h"

#include <cstring>

LineTypeParams* InitLineTypeParams(LineTypeParams* p)
{
    std::memset(p, 0, sizeof(*p));
    p->line_type = 3;
    p->blank_length = 1000.0;
    p->segment_length = 1000.0;
    p->drill_time = 1000000;
    p->Smooth_Dash = 1;
    return p;
}

LeadParams* InitLeadParams(LeadParams* p)
{
    std::memset(p, 0, sizeof(*p));
    p->auto_angle = 1;
    return p;
}

ArcParams* InitArcParams(ArcParams* p)
{
    *p = ArcParams{};
    p->center = GPoint(0, 0, 0, 10000);
    p->angle1 = 3.141592653589793238463 / 4.0;
    p->angle2 = 2.25 * 3.141592653589793238463;
    return p;
}
