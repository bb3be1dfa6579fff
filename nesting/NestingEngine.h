#pragma once

#include "nesting/NestingRequest.h"
#include "nesting/NestingResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nesting {

// Lays pieces on a strip of material of a given width, as short as it can
// within a time budget. The search runs on worker threads; a result becomes
// the best only after it is checked (every piece placed, inside the width,
// no two outlines overlapping).
class NestingEngine
{
public:
    NestingEngine();
    ~NestingEngine(); // stops and joins the workers
    NestingEngine(const NestingEngine &) = delete;
    NestingEngine &operator=(const NestingEngine &) = delete;

    // False, with nothing started, when the request cannot be nested: no
    // pieces, a width or budget not above 0, or a piece that fits the width
    // in none of its rotations.
    bool start(const NestingRequest &request);

    // Ends the search and joins the workers; whileWaiting runs repeatedly
    // until they have ended.
    void stop(const std::function<void()> &whileWaiting = {});

    bool started() const;
    bool running() const;

    // The best checked result so far (not valid before the first one).
    NestingResult best() const;
    // Grows by one with every better result.
    std::uint64_t bestSerial() const;

    // Placements tried, and the text of an error that ended a worker.
    std::uint64_t evaluations() const;
    // Layouts the search made that the final check refused: each is work
    // lost (a better layout may be among them), none is shown.
    std::uint64_t refusedLayouts() const;
    // The shortening's work: separations tried (each at one strip length),
    // those that gave a shorter overlap-free layout, and pieces moved.
    std::uint64_t separations() const;
    std::uint64_t shortenings() const;
    std::uint64_t pieceMoves() const;
    std::string lastError() const;

    // Whether a piece fits the width in the given rotation (radians).
    static bool fitsWidth(const NestPiece &piece, double rotation, double width);

    // The cores this process may run on (taskset narrows them): the number of
    // workers when the request names none.
    static unsigned usableCores();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nesting
