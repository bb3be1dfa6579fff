#pragma once
#include <cstddef>
#include <memory>
#include <string>

// The plot file's bytes with one ";" after them, read whole.
class PltFile {
public:
    enum Result { Loaded, CannotOpen, CannotRead, NoMemory };

    // A directory, a device or a pipe is refused before it is read, as a
    // missing file is (CannotOpen); a file whose bytes cannot all be read is
    // CannotRead, one they cannot be held for NoMemory.
    static Result Load(const std::string& path, std::unique_ptr<char[]>* text, size_t* size);
};
