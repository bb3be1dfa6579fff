/*
 * Reads single values of the drawing for the shapes, which thus need no knowledge of the domain
 * and layer classes. Each query returns false when its source is missing, and then leaves its
 * outputs as they were.
 */
#include "ShapeDomain.h"

#include "filter/core/GDomain.h"
#include "filter/core/GLayer.h"

namespace {
GLayer* Layer(GDomain* d, uint32_t id)
{
    if (!d)
        return nullptr;
    // A null position means that no layer was found, so it is tested before being dereferenced.
    GDomain::LayerPosition pos = d->LayerById(id);
    return pos ? *pos : nullptr;
}
} // namespace

bool ShapeDomain::FitValues(GDomain* d, uint32_t& cornerKP, double& fitError, double& fitLenError)
{
    if (!d)
        return false;
    cornerKP = d->CornerKP();
    fitError = d->FitError();
    fitLenError = d->FitLenError();
    return true;
}

bool ShapeDomain::LayerSpeed(GDomain* d, uint32_t layerId, uint32_t& speed)
{
    GLayer* l = Layer(d, layerId);
    if (!l)
        return false;
    speed = l->Speed();
    return true;
}

bool ShapeDomain::ScanEntry(GDomain* d, int i, double entry[4])
{
    if (!d || i < 0 || i >= 10)
        return false;
    GDomain::ScanCompensation s = d->GetScanCompensation(uint32_t(i));
    entry[0] = s.lower;
    entry[1] = s.upper;
    entry[2] = s.rowShift;
    entry[3] = s.constShift;
    return true;
}

bool ShapeDomain::MultiHead(GDomain* d, uint32_t layerId, uint32_t& laserWay, double& spacing, double& offset)
{
    // The preview switch is tested before the layer lookup, so a switched-off preview costs no
    // search.
    if (!d || !d->MultiHeadPreview())
        return false;
    GLayer* l = Layer(d, layerId);
    if (!l)
        return false;
    laserWay = l->LaserWay();
    spacing = d->HeadSpacing();
    offset = d->HeadOffset();
    return true;
}
