#pragma once

#include <QLibrary>
#include <QString>

// A cutter maker's library beside the program: "<base>.so" in the program's
// folder, loaded by absolute path only, so no search path can substitute it.
QString vendorLibraryPath(const QString &baseName);

// Loads for the length of one scope and unloads at its end.
class ScopedVendorLibrary
{
public:
    explicit ScopedVendorLibrary(const QString &path)
        : library(path)
    {
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        loaded = library.load();
    }
    ~ScopedVendorLibrary()
    {
        if (loaded)
            library.unload();
    }
    ScopedVendorLibrary(const ScopedVendorLibrary &) = delete;
    ScopedVendorLibrary &operator=(const ScopedVendorLibrary &) = delete;

    bool isLoaded() const { return loaded; }
    template <typename Function>
    Function resolve(const char *symbol)
    {
        return loaded ? reinterpret_cast<Function>(library.resolve(symbol)) : nullptr;
    }

private:
    QLibrary library;
    bool loaded = false;
};
