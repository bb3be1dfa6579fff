/*
 * Checks how CSS text becomes class rules and how those rules reach the elements that use them. A
 * style element holds the rules it parsed, and the document finds them by class name, so two
 * sheets in one document can affect each other. The tests go from parsing through lookup and
 * reference renaming to computed styles, saving, cloning and deletion. Selectors are compared
 * without their leading dot.
 */
#include "svg/CSVGElementStyle.h"
#include "svg/CSVGElementStyleable.h"
#include "svg/CSVGStyleRule.h"
#include "ModelTestSupport.h"

#include <QMap>

namespace {
// Flattens the parsed rules to one string per selector. QMap walks its keys in sorted order, so
// declarations come out alphabetically whatever their order in the CSS: fill before stroke, and
// bogus before fill.
QMap<QString, QString> rulesOf(CSVGDocument &doc, const QString &css)
{
    auto *style = addElement<CSVGElementStyle>(doc, nullptr, QStringLiteral("style"), {});
    style->parseCss(css);
    QMap<QString, QString> out;
    for (CSVGStyleRule *rule : style->rules()) {
        QStringList decls;
        for (auto it = rule->properties().constBegin(); it != rule->properties().constEnd(); ++it)
            decls << it.key() + QLatin1Char('=') + it.value();
        out.insert(rule->selector(), decls.join(QLatin1Char('|')));
    }
    return out;
}
} // namespace

TEST(StyleSheet, ClassRulesAreReadAsTheReaderOfTheModelDoes)
{
    struct Case {
        const char *css;
        QMap<QString, QString> expected;
    };
    // Blanks around a value go while those inside it stay, so Arial Black survives. A blank after
    // the comma costs the second selector its rule, a selector without a class gives none, and a
    // block that is never closed is dropped. In bogus;fill:red the name runs up to the colon,
    // giving the key bogus;fill, while a trailing bogus becomes a key with an empty value.
    const Case cases[] = {
        {".a{fill:red;stroke:blue}", {{"a", "fill=red|stroke=blue"}}},
        {".a{fill:red;\n stroke:blue\n}", {{"a", "fill=red|stroke=blue"}}},
        {".a,.b{fill:red}", {{"a", "fill=red"}, {"b", "fill=red"}}},
        {".a, .b{fill:red}", {{"a", "fill=red"}}},
        {"rect{fill:red}", {}},
        {"rect.c{fill:red}", {{"c", "fill=red"}}},
        {".a{fill:red} .b{stroke:blue", {{"a", "fill=red"}}},
        {".f{font-family: Arial Black ; fill:red}", {{"f", "fill=red|font-family=Arial Black"}}},
        {".g{fill:red;bogus}", {{"g", "bogus=|fill=red"}}},
        {".h{bogus;fill:red}", {{"h", "bogus;fill=red"}}},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh document, because a class the document already knows is reparsed
        // in place and leaves the new sheet without a rule.
        CSVGDocument doc;
        EXPECT_EQ(rulesOf(doc, QString::fromUtf8(c.css)), c.expected) << c.css;
    }
}

TEST(StyleSheet, ALaterSheetReparsesTheFirstRuleOfAClass)
{
    CSVGDocument doc;
    auto *first = addElement<CSVGElementStyle>(doc, nullptr, QStringLiteral("style"), {});
    first->parseCss(QStringLiteral(".a{fill:red}"));
    auto *second = addElement<CSVGElementStyle>(doc, nullptr, QStringLiteral("style"), {});
    second->parseCss(QStringLiteral(".a{stroke:blue}"));
    ASSERT_EQ(first->rules().size(), 1);
    EXPECT_TRUE(second->rules().isEmpty());
    // The later body replaces the earlier one rather than merging with it: fill is gone and only
    // stroke is left.
    EXPECT_EQ(first->rules().first()->properties(), (QMap<QString, QString>{{"stroke", "blue"}}));
    EXPECT_EQ(doc.findStyleRule(QStringLiteral("a")), first->rules().first());
}

TEST(StyleSheet, ReferencesInRules)
{
    CSVGStyleRule rule;
    rule.setBodyText(QStringLiteral("fill:url(#g1);stroke:url(#g12)"));
    // Only the reference in fill is reported; g12 in stroke is not, and a body with nothing but a
    // stroke reference gives an empty list.
    EXPECT_EQ(rule.referencedIds(), QStringList{QStringLiteral("g1")});
    // The id g1 is also the start of g12, so the whole id has to match; replacing by prefix would
    // turn g12 into k72.
    rule.replaceReference(QStringLiteral("g1"), QStringLiteral("k7"));
    EXPECT_EQ(rule.bodyText(), QStringLiteral("fill:url(#k7);stroke:url(#g12)"));
    CSVGStyleRule strokeOnly;
    strokeOnly.setBodyText(QStringLiteral("stroke:url(#grad1)"));
    EXPECT_TRUE(strokeOnly.referencedIds().isEmpty());
}

TEST(StyleSheet, CdataRulesApplyToTheirElementsAndSurviveSaveAndReopen)
{
    const QString text = svgText(QStringLiteral("<style type=\"text/css\"><![CDATA[\n.st0{fill:#FF0000;stroke:#0000FF}\n"
                                                ".st1{stroke-width:3}\n]]></style>"
                                                "<rect id=\"r1\" class=\"st0\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
                                                "<rect id=\"r2\" class=\"st1\" x=\"20\" y=\"0\" width=\"10\" height=\"10\"/>"));
    const int fillId = CSVGContext::instance().attributeId(QStringLiteral("fill"));
    const int strokeId = CSVGContext::instance().attributeId(QStringLiteral("stroke"));
    const int widthId = CSVGContext::instance().attributeId(QStringLiteral("stroke-width"));
    // Serves the loaded and the reopened document alike. Styles are recomputed before they are
    // read, and colours are compared in upper case so that only their value counts. A failed
    // ASSERT leaves this lambda, not the whole test.
    auto check = [&](CSVGDocument &doc) {
        auto *r1 = dynamic_cast<CSVGElementStyleable *>(doc.getElementById(QStringLiteral("r1")));
        auto *r2 = dynamic_cast<CSVGElementStyleable *>(doc.getElementById(QStringLiteral("r2")));
        ASSERT_TRUE(r1 && r2);
        r1->recomputeStyle();
        r2->recomputeStyle();
        EXPECT_EQ(r1->computedStyle().value(static_cast<quint16>(fillId)).toUpper(), QStringLiteral("#FF0000"));
        EXPECT_EQ(r1->computedStyle().value(static_cast<quint16>(strokeId)).toUpper(), QStringLiteral("#0000FF"));
        EXPECT_EQ(r2->computedStyle().value(static_cast<quint16>(widthId)), QStringLiteral("3"));
    };
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(text, false));
    ASSERT_EQ(doc.styleElements().size(), 1);
    check(doc);

    const QString saved = doc.toSvgText();
    CSVGDocument reopened;
    ASSERT_TRUE(reopened.loadFromText(saved, false));
    ASSERT_EQ(reopened.styleElements().size(), 1) << saved.toStdString();
    check(reopened);
}

TEST(StyleSheet, CloneDuplicatesRulesAndDestructionUnregisters)
{
    CSVGDocument doc;
    auto *style = addElement<CSVGElementStyle>(doc, nullptr, QStringLiteral("style"), {});
    style->parseCss(QStringLiteral(".a{fill:red}"));
    CSVGElement *copy = style->cloneByAttributes(true);
    auto *copyStyle = dynamic_cast<CSVGElementStyle *>(copy);
    ASSERT_TRUE(copyStyle);
    EXPECT_EQ(copyStyle->rules().size(), 1);
    // The clone has rule objects of its own, yet looking up the class still gives the original's
    // rule.
    EXPECT_NE(copyStyle->rules().first(), style->rules().first());
    EXPECT_EQ(doc.styleElements().size(), 2);
    EXPECT_EQ(doc.findStyleRule(QStringLiteral("a")), style->rules().first());
    // Deleting the clone must also take it off the document's list of style elements, which would
    // otherwise hold a dangling pointer.
    delete copy;
    EXPECT_EQ(doc.styleElements().size(), 1);
    doc.rootElement()->deleteChild(style);
    EXPECT_EQ(doc.findStyleRule(QStringLiteral("a")), nullptr);
}
