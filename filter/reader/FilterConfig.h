#pragma once
#include "ImportDialog.h"
#include "filter/core/SXmlDoc.h"
#include "filter/core/TextTable.h"

#include <cstdint>
#include <mutex>
#include <string>

struct FltHostWindow;

// The configuration half of the library's state: the configuration and
// language documents, the host window, the plot file and the reading options.
// Written only by Configure, which the exports refuse while an import runs.
class FilterConfig {
public:
    static constexpr uint32_t kPathCapacity = 260; // code units with the terminator

    // Status codes at the exported boundary.
    static constexpr uint32_t kOk = 0;
    static constexpr uint32_t kNothing = 0x40000000u;
    static constexpr uint32_t kBusy = 0x80000000u;
    static constexpr uint32_t kFailure = 0xC0000000u;

    // Text ids of the host's language table.
    enum TextId : uint32_t {
        kTextTitle = 2,
        kTextResolution = 3,
        kTextOther = 4,
        kTextOk = 5,
        kTextCancel = 6,
        kTextCaption = 7,
        kTextBadResolution = 8,
        kTextCannotOpen = 9,
        kTextMoveToOrigin = 10,
    };

    FilterConfig();

    // The "CONFIG" template compiled into the library.
    static const char* Template();
    static uint32_t TemplateLength();

    uint32_t Describe(uint8_t* buffer, uint32_t* size) const;
    uint32_t Configure(const FltHostWindow* host, uint64_t userValue, const uint8_t* configXml, uint32_t configLength,
                       const uint8_t* languageXml, uint32_t languageLength);

    // Rebuilds the text table from the language document.
    void LoadTextTable();

    // Shows a message box of two language texts when the table holds both.
    void ShowError(uint32_t textId, uint32_t captionId) const;
    // The two texts of such a message box; false when the table lacks one.
    bool ErrorTexts(uint32_t textId, uint32_t captionId, std::u16string* text, std::u16string* caption) const;

    // What the reader needs of the configuration, copied at the start of an import.
    struct ReadOptions {
        std::u16string path;
        double precision = 1016.0;
        int moveToOrigin = 0;
        int unit = 0;
    };
    ReadOptions Options() const;

    const FltHostWindow* Host() const { return m_host; }
    uint64_t UserValue() const { return m_userValue; }
    double Precision() const { return m_precision; }
    int ShowDialog() const { return m_showDialog; }
    int MoveToOrigin() const { return m_moveToOrigin; }
    int Unit() const { return m_unit; }
    std::u16string FilePath() const { return std::u16string(m_filePath); }
    const TextTable& Texts() const { return m_texts; }

private:
    // Runs the import dialog; 0 for Cancel or close, 1 for OK or when the
    // host shows no dialog.
    int RunDialog();
    std::u16string Text(uint32_t id) const;

    SXmlDoc m_config;
    SXmlDoc m_language;
    TextTable m_texts;
    const FltHostWindow* m_host = nullptr;
    uint64_t m_userValue = 0;
    char16_t m_filePath[kPathCapacity] = {};
    double m_precision = 1016.0;
    int m_showDialog = 0;
    int m_moveToOrigin = 0;
    int m_unit = 0;
    uint32_t m_choice = 0;
    mutable std::recursive_mutex m_describeMutex; // re-entered from the dialog callback
};
