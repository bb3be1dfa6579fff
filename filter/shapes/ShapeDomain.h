#pragma once
#include <cstdint>

class GDomain;

// What the shapes read of the drawing they belong to.
class ShapeDomain {
public:
    // The drawing's arc-fitting values; false without a domain.
    static bool FitValues(GDomain* d, uint32_t& cornerKP, double& fitError, double& fitLenError);
    // The speed of the first layer with the id; false when there is none.
    static bool LayerSpeed(GDomain* d, uint32_t layerId, uint32_t& speed);
    // Scan compensation entry i (0..9): lower, upper, row shift, constant shift.
    static bool ScanEntry(GDomain* d, int i, double entry[4]);
    // Multi-head preview: true when switched on and the layer exists.
    static bool MultiHead(GDomain* d, uint32_t layerId, uint32_t& laserWay, double& spacing, double& offset);
};
