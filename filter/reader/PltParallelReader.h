#pragma once
#include "PltReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GGroup;
class LimitSets;

// Reads a plot file on all cores into the same drawing as PltReader::Scan:
// one pass without objects finds the pen, mode and scaling state at resume
// points (and reports the progress), then the parts between them are read
// at once and joined in file order. Small files, and imports with limit sets,
// are read in one piece.
class PltParallelReader {
public:
    struct Tuning {
        size_t minParallelBytes = 4u << 20; // smaller files are read in one piece
        size_t partBytes = 0;               // 0: about four parts per core
        unsigned threads = 0;               // 0: the cores, at most 8
    };

    PltParallelReader(const PltReader::Options& options, const LimitSets* limits, PltReader::Hooks* hooks,
                      std::vector<uint32_t> existingLayers, Tuning tuning);
    PltParallelReader(const PltReader::Options& options, const LimitSets* limits, PltReader::Hooks* hooks,
                      std::vector<uint32_t> existingLayers);
    ~PltParallelReader();

    PltReader::Outcome Scan(char* text, size_t size);
    GGroup* TakeRoot();
    const std::vector<PltReader::LayerRequest>& Layers() const;
    // How many parts the last Scan read (1: in one piece).
    size_t PartCount() const { return m_parts; }

private:
    PltReader::Options m_options;
    const LimitSets* m_limits;
    PltReader::Hooks* m_hooks;
    std::vector<uint32_t> m_existingLayers;
    Tuning m_tuning;
    std::unique_ptr<PltReader> m_result;
    size_t m_parts = 0;
};
