#pragma once

// Registers the compound shape classes (polygon, rectangle, newer Bezier, drill,
// delay, ...) with the record factory. Safe to call more than once.
void RegisterCompoundShapes();
