// The library's seven exported functions: thin C entries into ImportControl.
#include "filter/drawfilter.h"

#include "ImportControl.h"

#define FLT_EXPORT extern "C" __attribute__((visibility("default")))

FLT_EXPORT uint32_t fltDescribe(uint8_t* buffer, uint32_t* size)
{
    return ImportControl::Instance().Describe(buffer, size);
}

FLT_EXPORT uint32_t fltConfigure(const FltHostWindow* hostWindow, uint64_t userValue, const uint8_t* configXml,
                                 uint32_t configLength, const uint8_t* languageXml, uint32_t languageLength)
{
    return ImportControl::Instance().Configure(hostWindow, userValue, configXml, configLength, languageXml,
                                               languageLength);
}

FLT_EXPORT void fltSetLmtParam(uint32_t index, double minimumSize, double maximumSize, uint32_t layerId)
{
    ImportControl::Instance().SetLimit(index, minimumSize, maximumSize, layerId);
}

FLT_EXPORT uint32_t fltSyncHandle(void** result)
{
    return ImportControl::Instance().SyncHandle(result);
}

FLT_EXPORT uint32_t fltAsyncStart(void* threadParameter)
{
    return ImportControl::Instance().AsyncStart(threadParameter);
}

FLT_EXPORT uint32_t fltGetResult(void** result)
{
    return ImportControl::Instance().GetResult(result);
}

FLT_EXPORT uint32_t fltAsyncCancel(void)
{
    return ImportControl::Instance().AsyncCancel();
}
