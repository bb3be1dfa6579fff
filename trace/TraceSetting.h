#pragma once

#include <QObject>

namespace Vennor {

// The tracer's parameters; the rest stay at the tracer's own defaults.
class TraceSetting : public QObject
{
    Q_OBJECT
public:
    explicit TraceSetting(QObject *parent = nullptr) : QObject(parent) {}

    void setAlphaMax(double value) { m_alphaMax = value; }
    double alphaMax() const { return m_alphaMax; }
    void setOptiCurve(bool on) { m_optiCurve = on; }
    bool optiCurve() const { return m_optiCurve; }
    void setCurveTolerance(double value) { m_curveTolerance = value; }
    double curveTolerance() const { return m_curveTolerance; }

private:
    double m_alphaMax = 1.0;
    bool m_optiCurve = true;
    double m_curveTolerance = 0.2;
};

} // namespace Vennor
