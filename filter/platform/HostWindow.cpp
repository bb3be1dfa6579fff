/*
 * Wraps the host's C callback table so that callers need not test it themselves. Each call first
 * goes through has() and returns a neutral result when the callback is unavailable. The dialog
 * helpers convert between UTF-16 strings and the fixed text buffer that the host edits.
 */
#include "HostWindow.h"

#include <algorithm>
#include <cstddef>

namespace drawfilter::platform {

// The order of the tests matters: a shorter struct from the host does not contain the member at
// all, so its size is compared with the member's end before the pointer is read.
template <typename M>
bool HostWindow::has(M FltHostWindow::*member, std::size_t offset) const
{
    return m_host && m_host->structSize >= offset + sizeof(M) && m_host->*member != nullptr;
}

bool HostWindow::notify(uint64_t wParam, int64_t userValue) const
{
    if (!has(&FltHostWindow::notify, offsetof(FltHostWindow, notify)))
        return false;
    m_host->notify(m_host->context, FLT_WM_NOTIFY, wParam, userValue);
    return true;
}

HostWindow::DialogResult HostWindow::importDialog(
    FltImportDialogData& data, const std::function<bool(const FltImportDialogData&)>& accept) const
{
    if (!has(&FltHostWindow::importDialog, offsetof(FltHostWindow, importDialog)))
        return DialogResult::NotShown;
    for (;;) {
        // The host must not leave the text without its terminator.
        data.precisionText[FLT_DIALOG_TEXT_CAPACITY - 1] = 0;
        const int32_t r = m_host->importDialog(m_host->context, &data);
        data.precisionText[FLT_DIALOG_TEXT_CAPACITY - 1] = 0;
        // Only 1 counts as OK; other return values end the loop as a cancel, without asking
        // accept().
        if (r != 1)
            return DialogResult::Cancel;
        if (!accept || accept(data))
            return DialogResult::Ok;
    }
}

int32_t HostWindow::messageBox(const std::u16string& text, const std::u16string& caption,
                               uint32_t flags) const
{
    if (!has(&FltHostWindow::messageBox, offsetof(FltHostWindow, messageBox)))
        return 0;
    return m_host->messageBox(m_host->context, reinterpret_cast<const uint16_t*>(text.c_str()),
                             reinterpret_cast<const uint16_t*>(caption.c_str()), flags);
}

void HostWindow::setDialogText(FltImportDialogData& data, const std::u16string& text)
{
    // One unit is held back for the terminator, so longer text is cut to the capacity minus one.
    std::size_t n = std::min<std::size_t>(text.size(), FLT_DIALOG_TEXT_CAPACITY - 1);
    for (std::size_t i = 0; i < n; ++i)
        data.precisionText[i] = text[i];
    data.precisionText[n] = 0;
}

std::u16string HostWindow::dialogText(const FltImportDialogData& data)
{
    std::u16string s;
    for (std::size_t i = 0; i < FLT_DIALOG_TEXT_CAPACITY && data.precisionText[i]; ++i)
        s.push_back(char16_t(data.precisionText[i]));
    return s;
}

}  // namespace drawfilter::platform
