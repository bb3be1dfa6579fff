#pragma once
#include <cstddef>
#include <cstdint>

#include "ContentElement.h"

class ContentEnvironment;

// One run of the content engine over a barcode's elements: appends each
// element's piece to the barcode text (at most 3071 units, no surrogate pair
// split) and moves the element's own state on.
class ContentPass {
public:
    static constexpr size_t kMaxText = 3071;

    // text: the barcode's text buffer of 3072 units, emptied here.
    ContentPass(char16_t* text, int32_t advance, uint32_t steps, int32_t gate, ContentEnvironment& env);
    // Runs one element; true when it stops the pass.
    bool Run(ContentElement* e);
    size_t Length() const { return m_len; }

private:
    // ---- text ----
    void Append(const char16_t* s, size_t n);
    void AppendField(const char16_t* field, size_t units);
    void AppendNumber(const char16_t* format, int64_t value);
    // Characters first to last (counted from 1, last included) of a text of len units.
    void AppendSlice(const char16_t* s, size_t len, int64_t first, int64_t last);
    bool HasCharAboveSpace() const;

    // ---- date, time and sequence ----
    void DateElement(ContentElement* e);
    void TimeElement(ContentElement* e);
    bool SequenceElement(ContentElement* e);
    void Letter(LetterElement& e);
    bool Counter(CounterElement& c);

    // ---- text sources ----
    bool TextOrFile(TextSourceElement& e);
    void Port(const PortElement& e);
    void Extract(const ExtractElement& e);
    void Random(RandomElement& e);
    void Slice(const SliceElement& e);
    void Placeholder(PlaceholderElement& e);

    char16_t* m_text;
    size_t m_len = 0;
    int32_t m_advance;
    uint32_t m_steps;
    int32_t m_gate;
    bool m_dayChanged = false;
    ContentEnvironment& m_env;
};
