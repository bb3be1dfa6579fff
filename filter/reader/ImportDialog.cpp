/*
 * Turns the stored precision into a radio choice and edit text, and turns the user's values back
 * into a precision, with 1000 and 1016 as fixed choices and anything else typed in.
 */
#include "ImportDialog.h"

#include "filter/core/FilterText.h"
#include "filter/core/SWString.h"

#include <cstdio>

ImportDialogValues ImportDialog::Initial(double precision, int moveToOrigin)
{
    ImportDialogValues v;
    v.moveToOrigin = moveToOrigin != 0;
    if (ApproxEqual(precision, 1000.0))
        v.choice = 0;
    else if (ApproxEqual(precision, 1016.0))
        v.choice = 1;
    else
        v.choice = 2;
    // Filled for the fixed choices too, so the disabled box shows 1016.00 for 1016.
    v.editText = FormatPrecision(precision);
    v.editEnabled = v.choice == 2;
    return v;
}

std::u16string ImportDialog::FormatPrecision(double precision)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", precision);
    std::u16string out;
    for (const char* p = buf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
    return out;
}

void ImportDialog::SelectChoice(ImportDialogValues* values, uint32_t choice, double precision)
{
    if (choice > 2) return;
    values->choice = choice;
    values->editEnabled = choice == 2;
    if (choice == 2) values->editText = FormatPrecision(precision);
}

int ImportDialog::Accept(const ImportDialogValues& values, double* precision, int* moveToOrigin)
{
    double value;
    switch (values.choice) {
    case 0: value = 1000.0; break;
    case 1: value = 1016.0; break;
    // Text beyond kMaxEditLength is cut off, and an empty box counts as 1.0.
    default: {
        std::u16string text = values.editText.substr(0, kMaxEditLength);
        if (text.empty()) {
            value = 1.0;
        } else {
            value = SWString(text.c_str()).ToDouble();
            // Written as a negation so that NaN is refused as well; 1 and 20000 themselves pass.
            // Returning here leaves both outputs untouched.
            if (!(value >= 1.0 && value <= 20000.0)) return 0;
        }
        break;
    }
    }
    *precision = value;
    *moveToOrigin = values.moveToOrigin ? 1 : 0;
    return 1;
}
