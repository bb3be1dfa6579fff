#pragma once
#include <cstdint>
#include <string>

// What the import dialog shows and what the user left in it.
struct ImportDialogValues {
    uint32_t choice = 1;        // 0 "1000(dpi)", 1 "1016(dpi)", 2 "Other(dpi)"
    std::u16string editText;    // the resolution box
    int editEnabled = 0;        // the box is enabled only for "Other(dpi)"
    int moveToOrigin = 0;       // the (hidden) "Move to origin" check box
};

// The import dialog's logic, without any window: the host shows the dialog
// and hands back the values; the library decides what they mean.
class ImportDialog {
public:
    // Control and text ids of dialog 106.
    enum : uint32_t {
        kDialogId = 106,
        kGroupResolution = 1001,
        kRadio1000 = 1002,
        kRadio1016 = 1003,
        kRadioOther = 1004,
        kEditResolution = 1005,
        kCheckMoveToOrigin = 1101,
        kMaxEditLength = 511,
    };

    // The dialog's state when it opens for the given Precision and flag.
    static ImportDialogValues Initial(double precision, int moveToOrigin);

    // Precision as the edit box shows it: two decimals, rounded.
    static std::u16string FormatPrecision(double precision);

    // A radio button was clicked: the box is refreshed and enabled for "Other(dpi)".
    static void SelectChoice(ImportDialogValues* values, uint32_t choice, double precision);

    // OK was pressed. Returns 1 and sets precision and moveToOrigin when the
    // values are accepted; 0 when the typed resolution is refused (the dialog
    // stays open and nothing changes).
    static int Accept(const ImportDialogValues& values, double* precision, int* moveToOrigin);
};
