/*
 * Maps the colour, line and font inputs of the window to SVG style attributes. Each slot builds a
 * list of names and a list of values, matched by position, and gives them to applyStyle of the
 * current view; with no view it does nothing. Fill and stroke colours share one helper, and dash
 * styles go through a fixed table.
 */
#include "app/CMainFrame.h"

#include "app/CSVGView.h"
#include "svg/context/CSVGContext.h"

// Style commands: each turns its input into attribute names and values for the
// selection of the current canvas.

namespace {

// A fully transparent colour writes only the opacity "0"; any other is written opaque.
void colourStyle(CSVGView *view, const QColor &colour, const QString &opacityName, const QString &colourName)
{
    // In the transparent case the colour attribute is not written, so the former colour stays in
    // the drawing. An alpha of 128 takes the other branch and is written with opacity 1.
    if (colour.alpha() == 0)
        view->applyStyle({opacityName}, {QStringLiteral("0")}, true);
    else
        view->applyStyle({opacityName, colourName}, {QStringLiteral("1"), CSVGContext::colorToHex(colour)}, true);
}

} // namespace

// Turns a position in the dash list into stroke-dasharray text, whose numbers alternate between
// dash and gap: index 1 gives "18 8 10 10", a dash of 18, a gap of 8, a dash of 10, a gap of 10.
// Valid indexes run from 0 to 14; -1 or 15 gives a null string. Callers pass positions, so new
// patterns belong at the end.
QString CMainFrame::dashPattern(int index)
{
    static const char *const patterns[] = {"",           "18 8 10 10",  "4 4",         "12 5 5 5 8 8",
                                           "12 5 5 5 5 5 8 8", "18 28", "18 10 10 10", "18 6 14 14",
                                           "12 12 8 8",  "14 8 14 8",   "10 12",       "10 8",
                                           "4 2",        "2 3",         "1 2"};
    if (index < 0 || index >= int(sizeof(patterns) / sizeof(patterns[0])))
        return QString();
    return QString::fromLatin1(patterns[index]);
}

void CMainFrame::OnFillColor(QColor clr)
{
    if (currentView)
        colourStyle(currentView, clr, QStringLiteral("fill-opacity"), QStringLiteral("fill"));
}

void CMainFrame::OnStrokeColor(QColor clr)
{
    if (currentView)
        colourStyle(currentView, clr, QStringLiteral("stroke-opacity"), QStringLiteral("stroke"));
}

void CMainFrame::OnStrokeDashType(int nIndex)
{
    if (currentView)
        currentView->applyStyle({QStringLiteral("stroke-dasharray")}, {dashPattern(nIndex)}, true);
}

// Despite its name, the parameter is the width itself: 3 is written as the number 3, with no table
// in between.
void CMainFrame::OnStrokeWidth(int nIndex)
{
    if (currentView)
        currentView->applyStyle({QStringLiteral("stroke-width")}, {CSVGContext::integerToText(nIndex)}, true);
}

// Unlike OnFillColor this writes no opacity, so an existing fill-opacity stays in force.
void CMainFrame::OntextColor(QColor clr)
{
    if (currentView)
        currentView->applyStyle({QStringLiteral("fill")}, {CSVGContext::colorToHex(clr)}, true);
}

void CMainFrame::OntextFamily(const QString &family)
{
    if (currentView)
        currentView->applyStyle({QStringLiteral("font-family")}, {family}, true);
}

void CMainFrame::OntextSize(const QString &size)
{
    // The size comes as a bare number, since the unit is added here: "12" becomes "12pt".
    if (currentView)
        currentView->applyStyle({QStringLiteral("font-size")}, {size + QStringLiteral("pt")}, true);
}

// Lower-case values, as the text layout reads them: a second press switches the
// font switch off again (the document toggles them).
void CMainFrame::OntextBold()
{
    if (currentView)
        currentView->applyStyle({QStringLiteral("font-weight")}, {QStringLiteral("bold")}, true);
}

void CMainFrame::OntextItalic()
{
    if (currentView)
        currentView->applyStyle({QStringLiteral("font-style")}, {QStringLiteral("italic")}, true);
}

void CMainFrame::OntextUnderLine()
{
    if (currentView)
        currentView->applyStyle({QStringLiteral("text-decoration")}, {QStringLiteral("underline")}, true);
}
