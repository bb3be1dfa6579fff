/*
 * Holds the parts of a path as strings that the accessors return by reference, so the next Parse()
 * changes them.
 */
#pragma once
#include <cstdint>
#include "SWString.h"

// Splits a UTF-16 path into drive, directory, file name and extension.
class SPathName {
public:
    explicit SPathName(const char16_t* path);
    // Gives 0 for a leading colon or a drive not one character long.
    int Parse(const char16_t* path);

    int HasFileName() const { return m_hasFileName; }
    const SWString& Drive() const { return m_drive; }
    const SWString& Directory() const { return m_directory; }
    const SWString& FileName() const { return m_fileName; }
    const SWString& Extension() const { return m_extension; }

private:
    uint32_t m_hasFileName;
    SWString m_drive;
    SWString m_fileName;
    SWString m_extension;
    SWString m_directory;
    SWString m_spare;
};
