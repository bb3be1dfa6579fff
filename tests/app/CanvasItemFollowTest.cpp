// The canvas items follow the changes and the end of their shapes through the scene.
#include "CanvasTestSupport.h"

#include "app/CanvasShapeRecord.h"

namespace {

void moveBy(CSVGElement *e, double dx)
{
    e->setAttribute(QStringLiteral("transform"), QStringLiteral("translate(%1 0)").arg(dx), true);
    // Emits the shape's change, as the tools do.
    e->updateMatrix(nullptr, true);
}

} // namespace

class CanvasItemFollowTest : public CanvasFixture
{
protected:
    CanvasShapeRecord *itemOf(CSVGElement *e) { return view->svgScene()->itemMap().value(e->toShape()); }
};

// A shape's change reaches its item at once, before the document's own change signal.
TEST_F(CanvasItemFollowTest, ItemTakesItsShapesChangeAtOnce)
{
    CSVGElement *a = addRect(10, 20, 8, 8);
    CSVGElement *b = addRect(40, 20, 8, 8);
    CanvasShapeRecord *itemA = itemOf(a), *itemB = itemOf(b);
    ASSERT_TRUE(itemA && itemB);
    const QRectF before = itemA->boundingRect(), other = itemB->boundingRect();
    moveBy(a, 50);
    EXPECT_DOUBLE_EQ(itemA->boundingRect().left(), before.left() + 50);
    EXPECT_EQ(itemB->boundingRect(), other);
}

// An item whose shape was deleted paints nothing, even when another shape takes the id
// it finds its shape by.
TEST_F(CanvasItemFollowTest, ItemOfADeletedShapeStaysBlank)
{
    CSVGElement *a = addRect(10, 20, 8, 8);
    CanvasShapeRecord *item = itemOf(a);
    ASSERT_NE(item, nullptr);
    const QString id = a->getId();
    CSVGElement *b = addElement(doc(), "path", {{"d", "M0 0L5 5"}});
    doc().rootElement()->deleteChild(a);
    b->setAttribute(QStringLiteral("id"), id, true);
    ASSERT_EQ(doc().getElementById(id), b);
    EXPECT_EQ(item->element(), nullptr);
    EXPECT_EQ(item->followedShape(), nullptr);
}

// A detached item whose shape's id went to another shape before it joined follows that
// shape: its changes, then its end.
TEST_F(CanvasItemFollowTest, DetachedItemFollowsTheShapeItsIdLeadsTo)
{
    QString svg = QStringLiteral("<svg width=\"400mm\" height=\"200mm\" viewBox=\"0 0 400 200\">");
    for (int i = 0; i < CSVGScene::kDetachedItems; ++i)
        svg += QStringLiteral("<rect id=\"s%1\" x=\"%2\" y=\"%3\" width=\"5\" height=\"5\" fill=\"#FFFFFF\"/>")
                   .arg(i)
                   .arg((i % 40) * 10)
                   .arg((i / 40) * 8);
    ASSERT_TRUE(doc().loadFromText(svg + QStringLiteral("</svg>"), false));
    CSVGScene *scene = view->svgScene();
    ASSERT_EQ(scene->detachedItems(), CSVGScene::kDetachedItems);
    CSVGElement *first = doc().getElementById(QStringLiteral("s0"));
    CSVGElement *second = doc().getElementById(QStringLiteral("s1"));
    first->setAttribute(QStringLiteral("id"), QStringLiteral("renamed"), true);
    second->setAttribute(QStringLiteral("id"), QStringLiteral("s0"), true);
    ASSERT_EQ(scene->detachedItems(), CSVGScene::kDetachedItems);

    CanvasShapeRecord *item = itemOf(first);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->followedShape(), second->toShape());
    // The item made for the second shape holds that shape's first place.
    EXPECT_EQ(itemOf(second)->followedShape(), nullptr);
    const QRectF secondBefore = itemOf(second)->boundingRect();
    moveBy(second, 30);
    EXPECT_DOUBLE_EQ(item->boundingRect().left(), secondBefore.left() + 30);
    EXPECT_EQ(itemOf(second)->boundingRect(), secondBefore);
    EXPECT_EQ(item->refreshedRound(), scene->changeRound());

    doc().rootElement()->deleteChild(second);
    doc().getElementById(QStringLiteral("s2"))->setAttribute(QStringLiteral("id"), QStringLiteral("s0"), true);
    EXPECT_EQ(item->element(), nullptr);
    EXPECT_EQ(item->followedShape(), nullptr);
}
