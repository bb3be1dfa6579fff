#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QLibrary;

// The Kq controller card through the maker's "KqController" library, loaded
// by absolute path. A missing library or function makes every call fail
// (status -1, false), never a call through a null pointer.
class KqControllerDll
{
public:
    KqControllerDll();
    explicit KqControllerDll(const QString &libraryPath);
    ~KqControllerDll();
    KqControllerDll(const KqControllerDll &) = delete;
    KqControllerDll &operator=(const KqControllerDll &) = delete;

    bool isLoaded() const;

    int16_t OpenCard(uint16_t a, uint16_t b, char *text);
    int16_t CloseCard();
    bool IsBusy(bool &busy);
    void SetWorkStartPosition(int32_t position);
    int16_t SetFeedParam(uint32_t mode, bool enable, double length);
    int16_t SetSegmentitionParam(bool enable, double frameLength, double overlap);
    int16_t GetLineData(char *bytes, uint32_t length);
    int16_t StartProcess();

private:
    template <typename Fn>
    Fn function(const char *name) const;

    std::unique_ptr<QLibrary> library;
};
