/*
 * Tags a nested polygon with its source element's index and a serial number that one piece's
 * polygons share.
 */
#pragma once

#include <cstdint>

namespace Nubex {
namespace Placement {

struct PieceInfo
{
    PieceInfo() = default;
    PieceInfo(std::int32_t index_, std::int32_t reserved_, std::int32_t serial_)
        : index(index_), reserved(reserved_), serial(serial_) {}

    std::int32_t index = 0;
    std::int32_t reserved = 0;
    std::int32_t serial = 0;
};

} // namespace Placement
} // namespace Nubex
