#pragma once
// Safe calls into the host window: every call checks for a host, for the callback
// and that the host's struct is large enough to hold it.
#include <functional>
#include <string>

#include "FltHostWindow.h"

namespace drawfilter::platform {

class HostWindow {
public:
    enum class DialogResult { NotShown, Ok, Cancel };

    explicit HostWindow(const FltHostWindow* host = nullptr) : m_host(host) {}

    bool present() const { return m_host != nullptr; }
    const FltHostWindow* handle() const { return m_host; }

    // Sends WM_FLT_NOTIFY; false when there is no one to tell.
    bool notify(uint64_t wParam, int64_t userValue) const;
    // Shows the import dialog. While the host answers OK and accept() refuses the
    // values (it tells the user why, typically with messageBox), the dialog is shown
    // again with what the user entered, as a dialog that stays open would.
    DialogResult importDialog(FltImportDialogData& data,
                              const std::function<bool(const FltImportDialogData&)>& accept = {}) const;
    // Shows a message box; 0 when it was not shown.
    int32_t messageBox(const std::u16string& text, const std::u16string& caption,
                       uint32_t flags) const;

    // Copies text into the dialog's edit box, cut to its capacity.
    static void setDialogText(FltImportDialogData& data, const std::u16string& text);
    static std::u16string dialogText(const FltImportDialogData& data);

private:
    template <typename M>
    bool has(M FltHostWindow::*member, std::size_t offset) const;

    const FltHostWindow* m_host;
};

}  // namespace drawfilter::platform
