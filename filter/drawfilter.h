/* drawfilter: import of HPGL/PLT plot files into a FLAT buffer.
 *
 * A host loads the library, asks fltDescribe for the configuration XML,
 * passes its configuration and language texts to fltConfigure, and then
 * imports with fltSyncHandle, or with fltAsyncStart and fltGetResult
 * (fltAsyncCancel stops a running import).
 *
 * Status codes: 0 success, 0x40000000 nothing to do, 0x80000000 busy (an
 * asynchronous import is running), 0xC0000000 failure.
 *
 * The host window: on this platform a pointer to an FltHostWindow (below)
 * stands for the window handle. Its notify callback receives FLT_WM_NOTIFY
 * with wParam 0 (started; sent on the thread that called fltAsyncStart),
 * 0x10000 + p (progress, p in hundredths of a percent) and 0x80000
 * (finished, whatever the outcome) and the user value as lParam.
 * For asynchronous imports the progress and finished notifications run on
 * the library's worker thread; the worker waits until the callback returns.
 * A callback may call fltAsyncCancel: the cancel then does not wait for the
 * callback it was called from. The message box for a plot file that cannot
 * be opened is shown from the thread that reads it (the worker thread for
 * asynchronous imports). A null host window, or one without an import dialog
 * callback, means no notifications, no import dialog and no message boxes;
 * fltConfigure then takes the configuration as if the dialog had been
 * confirmed unchanged.
 *
 * Result buffers belong to the library: the host never frees them. They stay
 * valid until the library is unloaded, also after later imports.
 */
#ifndef DRAWFILTER_H
#define DRAWFILTER_H

#include <stdint.h>

#include "filter/platform/FltHostWindow.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FLT_STATUS_OK 0x00000000u
#define FLT_STATUS_NOTHING 0x40000000u
#define FLT_STATUS_BUSY 0x80000000u
#define FLT_STATUS_FAILURE 0xC0000000u

/* Serialises the configuration (UTF-8 with byte-order mark) into buffer.
 * A null buffer or *size too small: 0xC0000000 and the size needed in *size. */
uint32_t fltDescribe(uint8_t* buffer, uint32_t* size);

/* Sets host window, user value, configuration and language texts; may show
 * the import dialog through the host window. */
uint32_t fltConfigure(const FltHostWindow* hostWindow, uint64_t userValue, const uint8_t* configXml,
                      uint32_t configLength, const uint8_t* languageXml, uint32_t languageLength);

/* Size class index (0..2): objects whose width and height lie in
 * (minimumSize, maximumSize] millimetres move to layerId. */
void fltSetLmtParam(uint32_t index, double minimumSize, double maximumSize, uint32_t layerId);

/* Imports on the calling thread; *result receives the FLAT buffer of the
 * drawing (the previous drawing when the file could not be read). */
uint32_t fltSyncHandle(void** result);

/* Starts an import on the worker thread; threadParameter is not read. */
uint32_t fltAsyncStart(void* threadParameter);

/* Collects the result of a finished import. */
uint32_t fltGetResult(void** result);

/* Cancels a running import (the previous drawing stays) or drops a finished one. */
uint32_t fltAsyncCancel(void);

#ifdef __cplusplus
}
#endif

#endif
