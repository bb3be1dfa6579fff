/*
 * Collects pieces with their allowed turns, hands them to the nesting engine as one request and
 * turns the engine's best result into matrices. The configuration and at least one piece must be
 * in place before start(); once the engine has started, neither can be changed. Efficiency and
 * placements are asked of the engine at each call, so nothing of the result is kept here.
 */
#include "nesting/PlacementAutomatic.h"

#include "nesting/NestingEngine.h"

namespace Nubex {
namespace Placement {

PlacementAutomatic::PlacementAutomatic()
    : m_engine(new nesting::NestingEngine)
{
}

// Defined here because destroying m_engine needs the full NestingEngine type, which the header
// only declares.
PlacementAutomatic::~PlacementAutomatic()
{
    m_engine->stop();
}

bool PlacementAutomatic::setPlacementConfiguration(e_PlacementType type, double width, double timeSeconds, double, double, double)
{
    // Written as negated comparisons so that a NaN width or time is refused too.
    if (!(width > 0.0) || !(timeSeconds > 0.0) || m_engine->started())
        return false;
    m_type = type;
    m_width = width;
    m_time = timeSeconds;
    m_configured = true;
    return true;
}

bool PlacementAutomatic::addCompositePolygonToPlace(PlacementCompositePolygon *composite, double rotation, bool, bool)
{
    // Ownership is taken before the checks, so a refused composite is destroyed on return and the
    // caller must not touch it again.
    std::unique_ptr<PlacementCompositePolygon> owned(composite);
    if (!owned || owned->outline().points().size() < 3 || m_engine->started())
        return false;
    const int id = owned->id();
    m_rotations[id] = rotation;
    m_composites[id] = std::move(owned);
    return true;
}

bool PlacementAutomatic::start()
{
    if (!m_configured || m_composites.empty())
        return false;
    nesting::NestingRequest request;
    request.width = m_width;
    request.budgetSeconds = m_time;
    for (const auto &entry : m_composites) {
        const PlacementPolygon outline = entry.second->outline();
        nesting::NestPiece piece;
        piece.id = entry.first;
        for (const Point3D &p : outline.points())
            piece.outline.push_back({p.x, p.y});
        piece.area = entry.second->area();
        piece.rotations = nesting::rotationsForStep(m_rotations[entry.first]);
        request.pieces.push_back(std::move(piece));
    }
    return m_engine->start(request);
}

void PlacementAutomatic::stop(const std::function<void()> &callback)
{
    m_engine->stop(callback);
}

PlacementInfo PlacementAutomatic::placementInfo() const
{
    if (!m_engine->started())
        return {};
    return PlacementInfo(m_engine->best().efficiency, {m_time}, true);
}

std::map<int, Matrix4x4> PlacementAutomatic::placement() const
{
    std::map<int, Matrix4x4> out;
    for (const auto &entry : m_engine->best().placements)
        out[entry.first] = Matrix4x4::translation(entry.second.x, entry.second.y) * Matrix4x4::rotationZ(entry.second.rotation);
    return out;
}

} // namespace Placement
} // namespace Nubex
