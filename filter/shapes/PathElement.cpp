/*
 * Moves, copies and measures one path element, with arc length resting on the signed sweep about
 * the centre.
 */
#include "PathElement.h"

#include <cmath>
#include "filter/platform/FilterAngles.h"

namespace {
}

void PathElement::CopyFrom(const PathElement& o)
{
    direction = o.direction;
    type = o.type;
    start_x = o.start_x;
    start_y = o.start_y;
    end_x = o.end_x;
    end_y = o.end_y;
    center_x = o.center_x;
    center_y = o.center_y;
    radius = o.radius;
}

void PathElement::Move(double dx, double dy)
{
    start_x += dx;
    end_x += dx;
    center_x += dx;
    start_y += dy;
    end_y += dy;
    center_y += dy;
}

// atan2 jumps at the half turn, so a difference of the wrong sign is moved by a full turn:
// counter-clockwise from 135 to -135 degrees, -270 becomes 90.
double PathElement::Sweep() const
{
    double s = std::atan2(end_y - center_y, end_x - center_x) - std::atan2(start_y - center_y, start_x - center_x);
    if (direction && s < 0)
        s += kTwoPi;
    else if (!direction && s > 0)
        s -= kTwoPi;
    return s;
}

double PathElement::Length() const
{
    if (type == kPathSegment || type == kPathSegmentAlt)
        return std::hypot(end_x - start_x, end_y - start_y);
    return std::fabs(Sweep() * radius);
}
