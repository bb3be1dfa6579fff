#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "filter/core/GDomain.h"
#include "filter/project/ProjectLoadStatus.h"

namespace projecttest {
using Bytes = std::vector<uint8_t>;

Bytes ReadFixture(const std::string& name);
// Loads a copy of the bytes (the loader changes its buffer).
ProjectLoadStatus Load(GDomain& d, const Bytes& file);
ProjectLoadStatus Load(GDomain& d, const std::string& text);
// SaveProject, then FillProjectBuffer into a buffer of the measured size; empty when the save fails.
Bytes Save(GDomain& d);
// The plain body of a saved file (without header, unscrambled with the body's own key).
std::string Body(const Bytes& file);
// The drawing as a FLAT stream.
Bytes Flat(GDomain& d);
// One field in which a drawing read from a saved file differs from the original.
struct FlatFieldDifference {
    uint32_t type;         // record type
    uint32_t offset;       // from the record's start
    std::string field;     // the field's name, or "unexpected"
    bool allowed;          // within what the project file keeps of the field
    std::string detail;
};
// Walks two FLAT streams record by record (members of groups, arrays and mixes too) and
// lists the fields whose bytes differ, judged by what the file keeps of each.
std::vector<FlatFieldDifference> CompareFlat(const Bytes& original, const Bytes& read);
// A file written beside the target, flushed and renamed over it; false leaves the target as it was.
bool WriteFileReplacing(const std::string& path, const Bytes& bytes);
std::string TempPath(const std::string& name);
} // namespace projecttest
