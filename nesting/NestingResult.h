#pragma once

#include <map>

namespace nesting {

// Where a piece went: its outline rotated about the origin, then moved.
struct NestPlacement
{
    double rotation = 0.0; // radians
    double x = 0.0;
    double y = 0.0;
};

struct NestingResult
{
    bool valid = false;
    double efficiency = 0.0; // piece areas over width x used length
    double usedLength = 0.0;
    std::map<int, NestPlacement> placements;
};

} // namespace nesting
