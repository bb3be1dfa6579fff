/* The host window as the filter sees it: the host hands a pointer to this struct
 * to fltConfigure in place of a window handle. A null pointer means no host window:
 * no notifications, no dialog, no message boxes.
 * Plain C; UTF-16 text is uint16_t, zero-terminated. */
#ifndef DRAWFILTER_FLT_HOST_WINDOW_H
#define DRAWFILTER_FLT_HOST_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Notification message: wParam 0 started, 0x10000 + p progress (p in hundredths of
 * a percent, 1..10000), 0x80000 finished; lParam is the host's user value. */
#define FLT_WM_NOTIFY 0x469u
#define FLT_NOTIFY_STARTED 0x0u
#define FLT_NOTIFY_PROGRESS_BASE 0x10000u
#define FLT_NOTIFY_FINISHED 0x80000u

/* Choices of the resolution radio group of the import dialog. */
#define FLT_RESOLUTION_1000 0
#define FLT_RESOLUTION_1016 1
#define FLT_RESOLUTION_OTHER 2

#define FLT_DIALOG_TEXT_CAPACITY 512u

/* The import dialog ("Plt file import"): what the host shows and what it hands back. */
typedef struct FltImportDialogData {
    /* Texts from the language table; a null pointer keeps the host's own text. */
    const uint16_t* title;           /* "Plt file import" */
    const uint16_t* resolutionLabel; /* group box "Resolution" */
    const uint16_t* otherLabel;      /* radio button "Other(dpi)" */
    const uint16_t* okLabel;         /* "OK" */
    const uint16_t* cancelLabel;     /* "Cancel" */
    const uint16_t* moveToOriginLabel; /* check box "Move to origin" (kept hidden) */
    /* In: the initial state. Out (on OK): what the user chose. */
    int32_t choice;       /* FLT_RESOLUTION_*; the edit box is enabled only for OTHER */
    int32_t moveToOrigin; /* 0 or 1 */
    /* The edit box text, zero-terminated within the capacity. */
    uint16_t precisionText[FLT_DIALOG_TEXT_CAPACITY];
} FltImportDialogData;

/* Message box flags and answers. */
#define FLT_MB_OK 0x0u
#define FLT_MB_ICONERROR 0x10u
#define FLT_IDOK 1
#define FLT_IDCANCEL 2

typedef struct FltHostWindow {
    /* sizeof(FltHostWindow) as the host knows it; callbacks beyond it are not called. */
    uint32_t structSize;
    /* Passed back as the first argument of every callback. */
    void* context;
    /* Handles the message before it returns, like SendMessage; may be called from the
     * filter's worker thread. */
    intptr_t (*notify)(void* context, uint32_t message, uint64_t wParam, int64_t lParam);
    /* Shows the import dialog modally; returns 1 for OK, 0 for Cancel or close. */
    int32_t (*importDialog)(void* context, FltImportDialogData* data);
    /* Shows a message box; returns the button chosen (FLT_IDOK ...). */
    int32_t (*messageBox)(void* context, const uint16_t* text, const uint16_t* caption,
                          uint32_t flags);
} FltHostWindow;

#ifdef __cplusplus
}
#endif

#endif
