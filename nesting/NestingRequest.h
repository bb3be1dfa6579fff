#pragma once

#include <cstdint>
#include <vector>

namespace nesting {

struct NestPoint
{
    double x = 0.0;
    double y = 0.0;
};

// One piece: its outline (already grown by half the spacing) in drawing
// units, its own area for the efficiency and the turns it may take.
struct NestPiece
{
    int id = 0;
    std::vector<NestPoint> outline;
    double area = 0.0;
    std::vector<double> rotations{0.0}; // radians
};

// The material runs along x from 0; its width W along y from 0.
struct NestingRequest
{
    std::vector<NestPiece> pieces;
    double width = 0.0;
    double length = 0.0; // 0: as long as the pieces end to end
    double budgetSeconds = 0.0;
    // The significant digits the layout's coordinates will be written with
    // (0: not asked): pieces then keep the distance that rounding needs
    // (writtenClearance) and no overlap at all passes the check, so that the
    // written layout does not overlap either.
    int writtenDigits = 0;
    int threads = 0;     // 0: one per core
    // Where the search's random numbers start (0: the engine's own start).
    // Runs that differ only by it show how much a result owes to its path.
    std::uint64_t seed = 0;
};

// Quarter turns for 90, half turns for 180, none otherwise.
std::vector<double> rotationsForStep(double degrees);

} // namespace nesting
