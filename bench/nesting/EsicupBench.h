#pragma once

#include <string>

// The public strip-packing instances (JSON, with their best-known
// utilisations in the folder's README): each nested for the given seconds,
// its utilisation printed beside the record with the load, the layout
// written with 9 significant digits and checked from those coordinates by
// exact polygon intersection. Layouts, traces (CSV and SVG) go to outDir.
// With several runs every run's row is printed, then the median run's row (an
// even count: the lower middle run, with the median utilisation, the mean of
// the two middle runs, beside); the gaps to the records are the medians'.
// threads: the engine's workers, 0 for one per usable core.
int runEsicup(const std::string &dir, double seconds, int runs, const std::string &outDir, int threads = 0);
