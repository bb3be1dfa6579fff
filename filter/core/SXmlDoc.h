#pragma once
#include <cstdint>
#include "SXmlElem.h"

// An XML document: its children are the top-level nodes.
class SXmlDoc : public SXmlElem {
public:
    // Deepest element nesting the parser accepts (every project tree the writer makes);
    // deeper content ends the parse.
    static constexpr uint32_t kMaxDepth = 1536;

    SXmlDoc();
    SXmlDoc(const SXmlDoc& other);
    SXmlDoc& operator=(const SXmlDoc& other);
    ~SXmlDoc() override;

    void Clear();
    SXmlDoc* Root() { return this; }
    const SString& Encoding() const { return m_encoding; }

    // Parses exactly length bytes (no terminator needed). Returns the bytes consumed,
    // 0 with the document unchanged for a null buffer or fewer than 4 bytes.
    uint32_t Parse(const char* buffer, uint32_t length);
    // Whether the last Parse read its bytes to the end, every element closed by its
    // own end tag; false when it stopped early (what parsed stays in the tree).
    bool ParsedWhole() const { return m_parsedWhole; }
    // Byte-order mark and text. A null buffer, or a size below what is needed, only
    // returns the size needed; otherwise writes and returns the byte count.
    uint32_t Serialize(char* buffer, uint32_t size) const;

private:
    SString m_encoding;
    bool m_parsedWhole = false;
};
