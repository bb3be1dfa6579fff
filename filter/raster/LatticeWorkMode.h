#pragma once
#include <cstdint>

// The stored work modes of a dot lattice: what its generation makes. Any other
// stored value behaves as the scan-line hatch through the specks.
enum LatticeWorkMode : uint32_t {
    kLatticeSpeckStrokes = 0,     // speck lattice output as strokes graded by speck width
    kLatticeSpeckScanHatch = 1,   // speck lattice output as scan lines through the specks
    kLatticeGradedHatch = 2,      // graded hatch lines across the outline
    kLatticeRings = 3,            // concentric rings of dashes about the centre
};
