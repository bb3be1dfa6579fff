#pragma once

#include <QDialog>

// The offset dialog: outward (or inward, where offered) by 2, 3 or 5 mm or a typed amount.
class DlgSizeExpand : public QDialog
{
    Q_OBJECT
public:
    DlgSizeExpand(bool withInward, QWidget *parent = nullptr);
    ~DlgSizeExpand() override;

    // The signed distance in millimetres: positive outward, negative inward.
    double result() const;

private:
    struct Form;
    Form *ui;
};
