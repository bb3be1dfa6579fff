#pragma once

// Included only by the engine's source, before any placer: gives libnest2d's
// placer exact no-fit polygons for concave outlines (its Clipper back end
// knows convex ones only). No other source of a program may instantiate the
// placer on PolygonImpl without it.

#include <libnest2d/libnest2d.hpp>

#include "nesting/NoFitPolygonCache.h"

namespace libnest2d {
namespace nfp {

template<> struct MaxNfpLevel<PolygonImpl>
{
    static const NfpLevel value = NfpLevel::BOTH_CONCAVE;
};

namespace exact {

// libnest2d wants the no-fit polygon of the orbiter's reference vertex (its
// rightmost top one) and a reference point that it moves to where the
// orbiter's lowest left vertex touches the stationary's rightmost top one;
// the polygon is computed in place, so that point is given unmoved.
inline NfpResult<PolygonImpl> noFitPolygon(const PolygonImpl &stationary, const PolygonImpl &orbiter)
{
    const auto &s = stationary.Contour;
    const auto &o = orbiter.Contour;
    std::shared_ptr<const nesting::NoFitPolygon> rings;
    if (nesting::NoFitPolygonCache *cache = nesting::NoFitPolygonCache::current())
        rings = cache->get(s, o);
    else if (!s.empty() && !o.empty())
        rings = std::make_shared<nesting::NoFitPolygon>(nesting::computeNoFitPolygon(s, o));
    if (!rings || rings->empty())
        throw GeometryException(GeomErr::NFP);

    const PointImpl ref = rightmostUpVertex(orbiter);
    const PointImpl first = o.front();
    const ClipperLib::cInt dx = ref.X - first.X, dy = ref.Y - first.Y;
    PolygonImpl nfp;
    for (std::size_t i = 0; i < rings->size(); ++i) {
        ClipperLib::Path ring;
        ring.reserve((*rings)[i].size());
        for (const auto &v : (*rings)[i])
            ring.emplace_back(v.X + dx, v.Y + dy);
        if (i == 0)
            nfp.Contour = std::move(ring);
        else
            nfp.Holes.push_back(std::move(ring));
    }
    const PointImpl touchS = rightmostUpVertex(stationary);
    const PointImpl touchO = leftmostDownVertex(orbiter);
    const PointImpl refPoint(ref.X + touchS.X - touchO.X, ref.Y + touchS.Y - touchO.Y);
    return {nfp, refPoint};
}

} // namespace exact

template<NfpLevel L> struct ExactNfp
{
    NfpResult<PolygonImpl> operator()(const PolygonImpl &s, const PolygonImpl &o) { return exact::noFitPolygon(s, o); }
};

template<> struct NfpImpl<PolygonImpl, NfpLevel::CONVEX_ONLY> : ExactNfp<NfpLevel::CONVEX_ONLY> {};
template<> struct NfpImpl<PolygonImpl, NfpLevel::ONE_CONVEX> : ExactNfp<NfpLevel::ONE_CONVEX> {};
template<> struct NfpImpl<PolygonImpl, NfpLevel::BOTH_CONCAVE> : ExactNfp<NfpLevel::BOTH_CONCAVE> {};

} // namespace nfp
} // namespace libnest2d
