#pragma once

#include "dialogs/GradientStop.h"

#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <QVector>

class CMenuColor;

// The gradient fill dialog: stops edited on a stop bar, four linear directions
// or a radial kind with a movable focal point, five presets and the opacity of
// the selected stop. Accepted, it writes the gradient as an SVG fragment.
class CDlgGradient : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgGradient(QWidget *parent = nullptr);
    ~CDlgGradient() override;

    QString applyGradient() const;

    QVector<GradientStop> stops() const { return m_stops; }
    int kind() const { return m_kind; }
    QPoint focalPoint() const { return m_focal; }
    CMenuColor *colorMenu() const { return m_menu; }

    static QIcon gradientIcon(const QVector<GradientStop> &stops, int width, int height, int kind,
                              const QPoint &focal = QPoint(100, 100));
    static QVector<QVector<GradientStop>> fillPresets();

public slots:
    void OnColorMenu();
    void OnColor(QColor colour);
    void OnSlidervalueChanged(int value);
    void OncurrentHistoryIndexChanged(int index);
    void OnHeadToTail();
    void OnButton1();
    void OnButton2();
    void OnButton3();
    void OnButton4();
    void OnButton5();
    void OnOk();
    void OnCancel();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    struct Form;

    void setKind(int kind);
    void setCurrentColor(const QColor &colour);
    void showSwatch(const QColor &colour);
    void pickStopAt(int x);
    void removeStopAt(int x);
    void moveSelectedStop(int x);
    void stopBarEvent(QEvent *event);
    void previewEvent(QEvent *event);
    void drawStopBar();
    void drawPreview();
    void sortStops();
    int stripWidth() const;
    double offsetAt(int x) const;
    bool isUnder(const GradientStop &stop, double offset) const;

    Form *ui;
    CMenuColor *m_menu = nullptr;
    QVector<GradientStop> m_stops;
    QVector<QVector<GradientStop>> m_presets;
    int m_kind = 0;
    QPoint m_focal{100, 100};
    bool m_focalDrag = false;
};
