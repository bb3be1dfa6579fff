/*
 * Checks the length and each character while filling a separate module list, so out changes only
 * once the whole text has passed.
 */
#include "CustomMatrixEncoder.h"

bool CustomMatrixEncoder::Encode(const std::u16string& text, SymbolMatrix& out) const
{
    // The 64-bit product cannot wrap round to a matching length.
    if (static_cast<uint64_t>(m_rows) * m_cols != text.size()) return false;
    std::vector<uint8_t> modules(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'0' && text[i] != u'1') return false;
        modules[i] = text[i] == u'1' ? 1 : 0;
    }
    out.width = m_cols;
    out.height = m_rows;
    out.modules.swap(modules);
    return true;
}
