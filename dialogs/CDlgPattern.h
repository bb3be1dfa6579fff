#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>

class CMenuColor;

// The pattern fill dialog: one of twelve hatch and dot kinds, a foreground and
// a background colour. Accepted, it writes the pattern as an SVG fragment.
class CDlgPattern : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgPattern(QWidget *parent = nullptr);
    ~CDlgPattern() override;

    QString applyPattern() const;

    int kind() const { return m_kind; }
    QColor foreColor() const { return m_fore; }
    QColor backColor() const { return m_back; }
    CMenuColor *foreMenu() const { return m_foreMenu; }
    CMenuColor *backMenu() const { return m_backMenu; }

    // The kind's tile enlarged to 200 x 200, its black pixels in fore, its white ones in back.
    static QImage previewImage(int kind, const QColor &fore, const QColor &back);

public slots:
    void Button1();
    void Button2();
    void Button3();
    void Button4();
    void Button5();
    void Button6();
    void Button7();
    void Button8();
    void Button9();
    void Button10();
    void Button11();
    void Button12();
    void OnForeColor();
    void OnBackColor();
    void OnMenuForeColor(QColor colour);
    void OnMenuBackColor(QColor colour);
    void OnOK();
    void OnCancel();

private:
    struct Form;

    void setKind(int kind);
    void drawPreview();

    Form *ui;
    CMenuColor *m_foreMenu = nullptr;
    CMenuColor *m_backMenu = nullptr;
    int m_kind = 0;
    QColor m_fore{Qt::black};
    QColor m_back{Qt::white};
};
