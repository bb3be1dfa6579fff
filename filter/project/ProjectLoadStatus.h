#pragma once
#include <cstdint>

// What loading a project found.
struct ProjectLoadStatus {
    enum Result : uint32_t {
        Loaded,       // a "tolvandrix" element was read
        NotProject,   // no "tolvandrix" element: nothing was read
        Malformed,    // the parse stopped early or the tree is too deep: what was read is kept
        Busy,         // an import was filling the drawing: nothing was read
    };
    Result result = NotProject;
    uint32_t skipped = 0;   // elements of unknown names, dropped with their subtrees
    uint32_t refused = 0;   // objects read but not taken (bad values, a layer id over 255)
};
