#pragma once
#include <cstdint>

// Thin file wrapper with fopen-like mode letters; UTF-16 paths. Opened files are locked
// exclusively, so a second opener fails.
class SFile {
public:
    SFile();
    SFile(const SFile&) = delete;
    SFile& operator=(const SFile&) = delete;
    ~SFile();

    int Open(const char16_t* path, const char16_t* mode);
    void Close();
    int IsOpen() const { return m_fd >= 0; }
    uint32_t Read(void* buffer, uint32_t count);
    uint32_t Write(const void* buffer, uint32_t count);
    uint32_t Size() const;
    uint32_t Tell() const;
    // origin 1 from the start, 2 from the end, anything else from the current position.
    // Returns 1 when the new position is not 0.
    int Seek(int32_t offset, int origin);

private:
    int m_fd;
};
