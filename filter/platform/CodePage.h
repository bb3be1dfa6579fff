#pragma once
// Conversion between a multibyte code page and UTF-16 through iconv. The code page
// is configured (CP936 unless set otherwise), never taken from the process locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace drawfilter::platform {

class CodePage {
public:
    // Uses the configured ANSI code page.
    CodePage();
    explicit CodePage(std::string name);

    // The code page that stands for the Windows ANSI code page; "CP936" by default.
    static void setAnsiCodePage(const std::string& name);
    static std::string ansiCodePage();

    const std::string& name() const { return m_name; }
    // False when iconv does not know the code page.
    bool valid() const;

    // MultiByteToWideChar. A byte sequence that is not valid in the code page
    // becomes U+FFFD, one per offending byte; an incomplete sequence at the end too.
    std::u16string toUtf16(std::string_view bytes) const;
    // Into a caller's buffer of capacity code units: at most capacity - 1 units and
    // a terminating zero (nothing when capacity is 0). A character that does not fit
    // whole is left out. Returns the units written, terminator not counted.
    std::size_t toUtf16(std::string_view bytes, char16_t* out, std::size_t capacity) const;

    // WideCharToMultiByte. A character the code page cannot hold, or a lone
    // surrogate, becomes '?'.
    std::string fromUtf16(std::u16string_view text) const;
    // Into a caller's buffer of capacity bytes, terminated like toUtf16.
    std::size_t fromUtf16(std::u16string_view text, char* out, std::size_t capacity) const;

private:
    std::string m_name;
};

}  // namespace drawfilter::platform
