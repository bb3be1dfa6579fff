/*
 * Holds a placement's figures, read through accessors only; the section times are taken by value
 * and moved in. A default-constructed one is not valid and has zero efficiency.
 */
#pragma once

#include <vector>

namespace Nubex {
namespace Placement {

class PlacementInfo
{
public:
    PlacementInfo() = default;
    PlacementInfo(double efficiency, std::vector<double> sectionTimes, bool valid)
        : m_efficiency(efficiency), m_sectionTimes(std::move(sectionTimes)), m_valid(valid) {}

    double efficiency() const { return m_efficiency; } // 0 to 1
    const std::vector<double> &sectionTimes() const { return m_sectionTimes; } // seconds
    bool isValid() const { return m_valid; }

private:
    double m_efficiency = 0.0;
    std::vector<double> m_sectionTimes;
    bool m_valid = false;
};

} // namespace Placement
} // namespace Nubex
