#pragma once
#include <cstdint>

class SWString;

// Growable UTF-8 byte string. The buffer always exists and is zero-terminated.
class SString {
public:
    SString();
    explicit SString(uint32_t capacity);
    SString(const char* text);
    SString(const SString& other);
    SString& operator=(const SString& other);
    ~SString();

    uint32_t Length() const { return m_length; }
    uint32_t Capacity() const { return m_capacity; }
    int IsEmpty() const { return m_buffer[0] == 0; }
    const char* CStr() const { return m_buffer; }
    char* Buffer() { return m_buffer; }

    void Clear();
    void Reserve(uint32_t n);
    void UpdateLength();

    void Assign(const SString& other);
    void AssignCStr(const char* text);
    void Append(const SString& other);
    void AppendCStr(const char* text);
    void AppendBytes(const char* bytes, uint32_t count);
    void AppendChar(char c);

    int Compare(const char* text) const;
    int Equals(const SString& other) const { return Compare(other.m_buffer) == 0; }

    // Own percent formatter: %X %x %c %d %f %s with optional 0, width and precision.
    void Format(const char* format, ...);

    int32_t ToInt() const;
    double ToDouble() const;
    int ToBool() const;

    // UTF-8 to UTF-16. capacity is the buffer size in code units, terminator included.
    // With a null buffer or capacity 0 only counts. Returns code units (written or counted) + 1.
    uint32_t ToWide(char16_t* buffer, uint32_t capacity) const;

private:
    void GrowFor(uint32_t extra, bool strict);

    char* m_buffer;
    uint32_t m_capacity;
    uint32_t m_length;
};
