#pragma once

namespace Nubex {
namespace Placement {

// Every type nests on the roll; the type is kept for the caller's captions.
enum e_PlacementType {
    e_PlacementNone = 0,
    e_PlacementAutomatic = 1,
    e_PlacementSection = 2,
};

} // namespace Placement
} // namespace Nubex
