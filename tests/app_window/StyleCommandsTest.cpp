// The style commands write their attributes on the selection of the current canvas.
#include "CommandTestSupport.h"

namespace {

// One command with the attributes it must leave on the selected rectangle; the name only labels a
// failure.
struct StyleCase
{
    const char *name;
    std::function<void(CMainFrame *)> command;
    QStringList expected; // attribute=value after the command
};

} // namespace

TEST_F(CommandFixture, StyleSlotsWriteTheirAttributes)
{
    // The rows cover the limits. A fully transparent colour sets the opacity to 0 and keeps the
    // old colour, while alpha 128 still gives opacity 1. Dash type 14 has a pattern, and 15 gives
    // the same empty value as the solid type 0.
    const StyleCase cases[] = {
        {"transparent fill", [](CMainFrame *f) { f->OnFillColor(QColor(Qt::transparent)); },
         {"fill-opacity=0", "fill=#123456"}},
        {"half-transparent fill is opaque", [](CMainFrame *f) { f->OnFillColor(QColor(255, 0, 0, 128)); },
         {"fill-opacity=1", "fill=#FF0000"}},
        {"transparent stroke", [](CMainFrame *f) { f->OnStrokeColor(QColor(Qt::transparent)); },
         {"stroke-opacity=0", "stroke=#654321"}},
        {"stroke colour", [](CMainFrame *f) { f->OnStrokeColor(QColor(0, 128, 255)); },
         {"stroke-opacity=1", "stroke=#0080FF"}},
        {"solid", [](CMainFrame *f) { f->OnStrokeDashType(0); }, {"stroke-dasharray="}},
        {"dash 3", [](CMainFrame *f) { f->OnStrokeDashType(3); }, {"stroke-dasharray=12 5 5 5 8 8"}},
        {"dash 14", [](CMainFrame *f) { f->OnStrokeDashType(14); }, {"stroke-dasharray=1 2"}},
        {"dash beyond", [](CMainFrame *f) { f->OnStrokeDashType(15); }, {"stroke-dasharray="}},
        {"width 0", [](CMainFrame *f) { f->OnStrokeWidth(0); }, {"stroke-width=0"}},
        {"width 8", [](CMainFrame *f) { f->OnStrokeWidth(8); }, {"stroke-width=8"}},
        {"text colour", [](CMainFrame *f) { f->OntextColor(QColor(1, 2, 3)); }, {"fill=#010203"}},
        {"family", [](CMainFrame *f) { f->OntextFamily("DejaVu Serif"); }, {"font-family=DejaVu Serif"}},
        {"size", [](CMainFrame *f) { f->OntextSize("24"); }, {"font-size=24pt"}},
        {"typed size", [](CMainFrame *f) { f->OntextSize("9.5"); }, {"font-size=9.5pt"}},
        {"italic", [](CMainFrame *f) { f->OntextItalic(); }, {"font-style=italic"}},
        {"underline", [](CMainFrame *f) { f->OntextUnderLine(); }, {"text-decoration=underline"}},
    };
    for (const StyleCase &c : cases) {
        // Each case starts on a new drawing with a new rectangle, so no attribute carries over
        // from the case before.
        newDrawing(doc(), 1000, 500);
        // The starting colours are used by no command in the table, so finding one of them
        // afterwards proves that the command left it alone.
        CSVGElement *rect = addElement(doc(), "rect",
                                       {{"x", "10"}, {"y", "10"}, {"width", "40"}, {"height", "20"},
                                        {"fill", "#123456"}, {"stroke", "#654321"}});
        // The commands write to the selection, so this has to come before the command runs.
        doc().selectElement(rect, Qt::green);
        c.command(frame);
        for (const QString &pair : c.expected) {
            // The name is what stands before the first equals sign and the value is all that
            // follows: "fill=#FF0000" gives "fill" and "#FF0000", and "stroke-dasharray=" gives an
            // empty value.
            const QString name = pair.section('=', 0, 0);
            EXPECT_EQ(rect->getAttribute(name), pair.section('=', 1)) << c.name;
        }
    }
}

TEST_F(CommandFixture, BoldThickensATextAndASecondBoldRestoresIt)
{
    CSVGElement *text = addElement(doc(), "text",
                                   {{"x", "10"}, {"y", "40"}, {"font-family", "DejaVu Sans"}, {"font-size", "20"}});
    text->setText("Bold me", true);
    doc().selectElement(text, Qt::green);
    // Measures the outline anew at each call, so the test sees whether bold changes the letters
    // and not just the attribute.
    auto inkWidth = [&] { return CSVGDocument::elementOutline(text).boundingRect().width(); };
    const double plain = inkWidth();
    // With no outline at all the width would be 0 and the comparisons below would say nothing
    // about bold.
    ASSERT_GT(plain, 0);
    frame->OntextBold();
    EXPECT_EQ(text->getAttribute("font-weight"), "bold");
    // The five percent margin keeps rounding from passing as bold: a plain width of 100 must grow
    // beyond 105.
    EXPECT_GT(inkWidth(), plain * 1.05);
    frame->OntextBold();
    EXPECT_EQ(text->getAttribute("font-weight"), "");
    EXPECT_DOUBLE_EQ(inkWidth(), plain);
    // Takes back the second bold alone, which shows that the two calls are separate undo steps.
    frame->undo();
    EXPECT_EQ(text->getAttribute("font-weight"), "bold");
}

TEST_F(CommandFixture, StylesWithoutACanvasDoNothing)
{
    // A drawing with a selection stays as it was while no canvas is current.
    CSVGElement *rect = addElement(doc(), "rect",
                                   {{"x", "10"}, {"y", "10"}, {"width", "40"}, {"height", "20"},
                                    {"fill", "#123456"}, {"stroke", "#654321"}});
    doc().selectElement(rect, Qt::green);
    // The reference is taken while the canvas is still current, so the checks at the end do not
    // depend on a current canvas.
    CSVGDocument &drawn = doc();
    const QString before = drawn.toSvgText();
    // The history is compared as well as the text, since a command could leave the drawing
    // unchanged and still add an undo step.
    const std::size_t steps = drawn.history().size();
    frame->currentView = nullptr;
    frame->OnFillColor(Qt::red);
    frame->OnStrokeColor(Qt::blue);
    frame->OnStrokeWidth(8);
    frame->OntextBold();
    frame->OnStrokeDashType(2);
    frame->OntextColor(QColor(1, 2, 3));
    EXPECT_EQ(drawn.toSvgText(), before);
    EXPECT_EQ(drawn.history().size(), steps);
}
