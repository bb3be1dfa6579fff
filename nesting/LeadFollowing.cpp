#include "nesting/LeadFollowing.h"

namespace nesting {

LeadFollowing::LeadFollowing(double margin, int patience)
    : margin(margin)
    , patience(patience)
{
}

void LeadFollowing::moved()
{
    failures = 0;
}

void LeadFollowing::stuck()
{
    ++failures;
}

bool LeadFollowing::follows(ClipperLib::cInt own, ClipperLib::cInt best) const
{
    if (best >= own)
        return false;
    return failures >= patience || overtaken(own, best);
}

bool LeadFollowing::overtaken(ClipperLib::cInt target, ClipperLib::cInt best) const
{
    // A success makes it move on (no longer stuck): only the margin counts.
    return double(target) > double(best) * (1.0 + margin);
}

} // namespace nesting
