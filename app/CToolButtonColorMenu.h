#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>


class CMenuColor;

// A colour button: its left part re-applies the current colour, the rest opens
// the colour menu. Kinds: 0 text, 1 stroke, 2 fill (with gradient and pattern).
class CToolButtonColorMenu : public QToolButton
{
    Q_OBJECT
public:
    CToolButtonColorMenu(int kind, QColor colour, QWidget *parent = nullptr);

    QColor color() const { return m_colour; }
    CMenuColor *colorMenu() const { return m_menu; }

    // The part of the button that re-applies the colour instead of opening the menu.
    static constexpr int ApplyWidth = 24;

signals:
    void ColorSelected(QColor clr);
    void colorSelectedRadient(QString text);
    void colorSelectedPattern(QString text);
    void colorSelectedPicture(QString text);

public slots:
    void OnColorSelect(QColor clr);
    void OncolorSelectedRadient(QString str);
    void OncolorSelectedPattern(QString str);
    void OncolorSelectedPicture(QString str);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void makeIcon();

    CMenuColor *m_menu;
    int m_kind;
    QColor m_colour;
};
