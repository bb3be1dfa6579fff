#include "ShapeDomain.h"

bool ShapeDomain::FitValues(GDomain*, uint32_t&, double&, double&) { return false; }
bool ShapeDomain::LayerSpeed(GDomain*, uint32_t, uint32_t&) { return false; }
bool ShapeDomain::ScanEntry(GDomain*, int, double*) { return false; }
bool ShapeDomain::MultiHead(GDomain*, uint32_t, uint32_t&, double&, double&) { return false; }
