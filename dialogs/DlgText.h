#pragma once

#include "app/CanvasTextDialog.h"

class CSVGView;

// The text tool's modeless dialog: a line of text, its font, size, spacing and
// insertion point, typed or picked on the canvas. OK inserts the text.
class DlgText : public CanvasTextDialog
{
    Q_OBJECT
public:
    DlgText(CSVGView *view, const QPointF &point, QWidget *parent = nullptr);
    ~DlgText() override;

    void setPosition(const QPointF &point) override;

public slots:
    void accept() override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    struct Form;
    void endPick();

    Form *ui;
    CSVGView *m_view;
};
