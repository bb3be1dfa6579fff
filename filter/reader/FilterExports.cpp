// The library's seven exported functions: thin C entries into ImportControl.
// No exception may cross into the host: one that escapes ends the call with
// the failure code.
#include "filter/drawfilter.h"

#include "FilterConfig.h"
#include "ImportControl.h"
#include "filter/barcode/aztec/AztecGenerator.h"
#include "filter/platform/HostWindow.h"

#define FLT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <typename F> uint32_t Guarded(F call)
{
    try {
        return call(ImportControl::Instance());
    } catch (...) {
        return FilterConfig::kFailure;
    }
}

// A barcode's one message (its Aztec generator failed to load) goes to the host
// window that configured the library; without one nothing is shown.
void ShowOnHost(const std::u16string& text, const std::u16string& caption)
{
    drawfilter::platform::HostWindow(ImportControl::Instance().Config().Host())
        .messageBox(text, caption, FLT_MB_OK | FLT_MB_ICONERROR);
}

} // namespace

FLT_EXPORT uint32_t fltDescribe(uint8_t* buffer, uint32_t* size)
{
    return Guarded([&](ImportControl& c) { return c.Describe(buffer, size); });
}

FLT_EXPORT uint32_t fltConfigure(const FltHostWindow* hostWindow, uint64_t userValue, const uint8_t* configXml,
                                 uint32_t configLength, const uint8_t* languageXml, uint32_t languageLength)
{
    SetBarcodeMessageSink(&ShowOnHost);
    return Guarded([&](ImportControl& c) {
        return c.Configure(hostWindow, userValue, configXml, configLength, languageXml, languageLength);
    });
}

FLT_EXPORT void fltSetLmtParam(uint32_t index, double minimumSize, double maximumSize, uint32_t layerId)
{
    Guarded([&](ImportControl& c) {
        c.SetLimit(index, minimumSize, maximumSize, layerId);
        return FilterConfig::kOk;
    });
}

FLT_EXPORT uint32_t fltSyncHandle(void** result)
{
    return Guarded([&](ImportControl& c) { return c.SyncHandle(result); });
}

FLT_EXPORT uint32_t fltAsyncStart(void* threadParameter)
{
    return Guarded([&](ImportControl& c) { return c.AsyncStart(threadParameter); });
}

FLT_EXPORT uint32_t fltGetResult(void** result)
{
    return Guarded([&](ImportControl& c) { return c.GetResult(result); });
}

FLT_EXPORT uint32_t fltAsyncCancel(void)
{
    return Guarded([&](ImportControl& c) { return c.AsyncCancel(); });
}
