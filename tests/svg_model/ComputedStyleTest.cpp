#include "svg/CSVGElementStyleable.h"
#include "ModelTestSupport.h"

namespace {

CSVGElementStyleable *styled(CSVGDocument &doc, const char *id)
{
    return dynamic_cast<CSVGElementStyleable *>(doc.getElementById(QString::fromUtf8(id)));
}

QString computed(CSVGDocument &doc, const char *id, quint16 property)
{
    CSVGElementStyleable *element = styled(doc, id);
    return element ? element->computedStyle().value(property) : QStringLiteral("(missing)");
}

// Shapes that repeat one another's style, next to shapes whose style alone repeats
// but whose parent or children differ.
const char *const kDrawing =
    "<path id=\"a\" fill=\"#00FF00\" stroke=\"#000000\" d=\"M0 0L1 1\"/>"
    "<path id=\"b\" fill=\"#00FF00\" stroke=\"#000000\" d=\"M0 0L1 1\"/>"
    "<path id=\"c\" fill=\"#00FF00\" stroke=\"#000000\" d=\"M0 0L1 1\"/>"
    "<g id=\"g\" fill=\"#FF0000\" opacity=\"0.5\">"
    "<path id=\"inG\" d=\"M0 0L1 1\"/>"
    "<path id=\"likeAInG\" fill=\"#00FF00\" stroke=\"#000000\" d=\"M0 0L1 1\"/>"
    "</g>"
    "<path id=\"plain\" d=\"M0 0L1 1\"/>"
    "<g id=\"hollowGroup\" fill=\"none\"><path id=\"hollowChild\" fill=\"none\" d=\"M0 0L1 1\"/></g>"
    "<path id=\"hollow\" fill=\"none\" d=\"M0 0L1 1\"/>";

} // namespace

TEST(ComputedStyle, ShapesRepeatingAStyleEachKeepTheirOwnThroughAnEdit)
{
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(QString::fromUtf8(kDrawing)), false));
    const quint16 fill = CSVGElementStyleable::FillId;
    const quint16 fillOpacity = CSVGElementStyleable::FillOpacityId;
    // Computed in an order where each shape follows one with the same own style. The
    // hollow group keeps the opacity the drawing gives it; a hollow shape paints no fill.
    struct Case {
        const char *id;
        QString fill;
        QString fillOpacity;
    };
    const Case firstTime[] = {
        {"a", "#00FF00", "1"},           {"b", "#00FF00", "1"},
        {"likeAInG", "#00FF00", "0.5"},  {"inG", "#FF0000", "0.5"},
        {"plain", "#000000", "1"},       {"hollowGroup", "none", "1"},
        {"hollow", "none", "0"},         {"c", "#00FF00", "1"},
    };
    for (const Case &c : firstTime) {
        EXPECT_EQ(computed(doc, c.id, fill), c.fill) << c.id;
        EXPECT_EQ(computed(doc, c.id, fillOpacity), c.fillOpacity) << c.id;
    }

    // One shape's own style edited; then its parent's.
    styled(doc, "b")->setAttribute(QStringLiteral("fill"), QStringLiteral("#0000FF"), true);
    styled(doc, "g")->setAttribute(QStringLiteral("fill"), QStringLiteral("#FFFF00"), true);
    const Case afterEdits[] = {
        {"a", "#00FF00", "1"},          {"b", "#0000FF", "1"},   {"c", "#00FF00", "1"},
        {"inG", "#FFFF00", "0.5"},      {"plain", "#000000", "1"}, {"likeAInG", "#00FF00", "0.5"},
    };
    for (const Case &c : afterEdits) {
        EXPECT_EQ(computed(doc, c.id, fill), c.fill) << c.id;
        EXPECT_EQ(computed(doc, c.id, fillOpacity), c.fillOpacity) << c.id;
    }
}

TEST(ComputedStyle, ARunOfStylesAllDifferentThenRepeatedKeepsEachShapesOwn)
{
    // Forty fills each new, then the same forty again backwards, the first repeating the
    // last: past a few new styles in a row, only some computations are kept to be repeated.
    QString body;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 40; ++i)
            body += QStringLiteral("<path id=\"p%1_%2\" fill=\"#%3\" d=\"M0 0L1 1\"/>")
                        .arg(pass)
                        .arg(i)
                        .arg(0x100000 + i * 0x010203, 6, 16, QLatin1Char('0'));
    }
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(svgText(body), false));
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < 40; ++n) {
            const int i = pass == 0 ? n : 39 - n;
            const QByteArray id = QStringLiteral("p%1_%2").arg(pass).arg(i).toUtf8();
            const QString own = QStringLiteral("#%1").arg(0x100000 + i * 0x010203, 6, 16, QLatin1Char('0'));
            EXPECT_EQ(computed(doc, id.constData(), CSVGElementStyleable::FillId), own) << id.constData();
            EXPECT_EQ(computed(doc, id.constData(), CSVGElementStyleable::FillOpacityId), QStringLiteral("1"))
                << id.constData();
        }
    }
}
