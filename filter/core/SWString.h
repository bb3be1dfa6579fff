/*
 * Declares an owning UTF-16 string that callers can read through CStr(), edit through Buffer(), or
 * build up with the append and format calls.
 */
#pragma once
#include <cstdint>

// Growable UTF-16 string (char16_t code units), zero-terminated.
class SWString {
public:
    SWString();
    SWString(const char16_t* text);
    SWString(const SWString& other);
    SWString& operator=(const SWString& other);
    ~SWString();

    uint32_t Length() const { return m_length; }
    uint32_t Capacity() const { return m_capacity; }
    int IsEmpty() const { return m_buffer[0] == 0; }
    const char16_t* CStr() const { return m_buffer; }
    char16_t* Buffer() { return m_buffer; }

    void Clear();
    void Reserve(uint32_t n);
    // Call after writing through Buffer(); m_length does not follow such writes by itself.
    void UpdateLength();

    void Assign(const char16_t* text);
    void Append(const char16_t* text);
    void Append(const SWString& other);
    void AppendChar(char16_t c);

    void Format(const char16_t* format, ...);
    double ToDouble() const;

    uint32_t Left(uint32_t index, SWString& out) const;
    uint32_t MidFrom(uint32_t index, SWString& out) const;
    int32_t Find(const char16_t* needle) const;
    uint32_t FileNamePart(SWString& out) const;
    void Trim();

private:
    // strict leaves a capacity of exactly m_length + count + 2 alone; otherwise it grows.
    void AppendUnits(const char16_t* units, uint32_t count, bool strict);

    char16_t* m_buffer;
    // In units, terminator included.
    uint32_t m_capacity;
    uint32_t m_length;
};
