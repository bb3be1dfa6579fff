/*
 * Passes each card call on to the function of the same name in a library loaded at run time. The
 * constructor loads the library and the destructor unloads it; in between, each call looks its
 * symbol up again by name. A missing library and a missing symbol both come back from the lookup
 * as a null pointer, so one check per call covers both.
 */
#include "KqControllerDll.h"

#include "VendorLibrary.h"

#include <QLibrary>

namespace {
// KqPlotter takes only 0 as success from the status calls, so this value fails the job there.
constexpr int16_t kNoFunction = -1;
}

KqControllerDll::KqControllerDll()
    : KqControllerDll(vendorLibraryPath(QStringLiteral("KqController")))
{
}

KqControllerDll::KqControllerDll(const QString &libraryPath)
    : library(std::make_unique<QLibrary>(libraryPath))
{
    // The result is not checked here: after a failed load isLoaded() stays false and function()
    // yields null for every name.
    library->load();
}

KqControllerDll::~KqControllerDll()
{
    if (library->isLoaded())
        library->unload();
}

bool KqControllerDll::isLoaded() const
{
    return library->isLoaded();
}

// Fn must match the exported function's signature exactly, since the cast is unchecked and a wrong
// type would still compile.
template <typename Fn>
Fn KqControllerDll::function(const char *name) const
{
    return library->isLoaded() ? reinterpret_cast<Fn>(library->resolve(name)) : nullptr;
}

int16_t KqControllerDll::OpenCard(uint16_t a, uint16_t b, char *text)
{
    const auto fn = function<int16_t (*)(uint16_t, uint16_t, char *)>("OpenCard");
    return fn ? fn(a, b, text) : kNoFunction;
}

int16_t KqControllerDll::CloseCard()
{
    const auto fn = function<int16_t (*)()>("CloseCard");
    return fn ? fn() : kNoFunction;
}

// When the function is missing, busy keeps the value the caller gave it.
bool KqControllerDll::IsBusy(bool &busy)
{
    const auto fn = function<bool (*)(bool *)>("IsBusy");
    return fn ? fn(&busy) : false;
}

void KqControllerDll::SetWorkStartPosition(int32_t position)
{
    if (const auto fn = function<void (*)(int32_t)>("SetWorkStartPosition"))
        fn(position);
}

int16_t KqControllerDll::SetFeedParam(uint32_t mode, bool enable, double length)
{
    const auto fn = function<int16_t (*)(uint32_t, bool, double)>("SetFeedParam");
    return fn ? fn(mode, enable, length) : kNoFunction;
}

int16_t KqControllerDll::SetSegmentitionParam(bool enable, double frameLength, double overlap)
{
    const auto fn = function<int16_t (*)(bool, double, double)>("SetSegmentitionParam");
    return fn ? fn(enable, frameLength, overlap) : kNoFunction;
}

int16_t KqControllerDll::GetLineData(char *bytes, uint32_t length)
{
    const auto fn = function<int16_t (*)(char *, uint32_t)>("GetLineData");
    return fn ? fn(bytes, length) : kNoFunction;
}

int16_t KqControllerDll::StartProcess()
{
    const auto fn = function<int16_t (*)()>("StartProcess");
    return fn ? fn() : kNoFunction;
}
