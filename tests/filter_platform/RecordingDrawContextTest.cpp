/*
 * Drives a recording context through drawing calls and reads the log back with callsOf, to pin
 * what each logged call carries: its arguments, its colour or text, and the pen in force at that
 * moment. The other tests pin the state a fresh context reports and the rule behind its font
 * metrics. Each test builds its own context, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "filter/platform/RecordingDrawContext.h"

using namespace drawfilter::platform;

TEST(RecordingDrawContext, RecordsCallsWithThePenInForce)
{
    RecordingDrawContext dc(100, 50);
    const Pen old = dc.selectPen(Pen{PenStyle::Solid, 1, 0x0000FF});
    EXPECT_EQ(old.color, 0u);
    dc.moveTo(1, 2);
    dc.lineTo(3, 4);
    dc.selectPen(old);
    dc.ellipse(0, 0, 10, 10);
    const DevPoint pts[] = {{0, 0}, {5, 5}, {9, 0}};
    dc.fillPolygon(pts, 3, FillMode::Alternate, 0x00FF00);
    dc.textOut(7, 8, u"Hi");

    const auto lines = dc.callsOf(DrawOp::LineTo);
    ASSERT_EQ(lines.size(), 1u);
    // The log holds the start point that moveTo left as well as the end point.
    EXPECT_EQ(lines[0].args, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(lines[0].pen.color, 0x0000FFu);
    const auto ellipses = dc.callsOf(DrawOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].pen.color, 0u);
    const auto polys = dc.callsOf(DrawOp::FillPolygon);
    ASSERT_EQ(polys.size(), 1u);
    // One leading number, then x and y of the three points in order.
    EXPECT_EQ(polys[0].args, (std::vector<int32_t>{0, 0, 0, 5, 5, 9, 0}));
    EXPECT_EQ(polys[0].color, 0x00FF00u);
    const auto texts = dc.callsOf(DrawOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Hi");
    EXPECT_EQ(dc.calls().front().op, DrawOp::SelectPen);
}

TEST(RecordingDrawContext, StateSettersReturnPreviousValues)
{
    RecordingDrawContext dc(10, 10);
    EXPECT_EQ(dc.setTextColor(0x123456), 0u);
    EXPECT_EQ(dc.setTextColor(0), 0x123456u);
    EXPECT_EQ(dc.setBackgroundColor(0x008000), 0xFFFFFFu);
    EXPECT_EQ(dc.backgroundColor(), 0x008000u);
    EXPECT_EQ(dc.setBackgroundMode(BackgroundMode::Transparent), BackgroundMode::Opaque);
    EXPECT_EQ(dc.setTextAlign(TextAlign::Bottom), TextAlign::Top);
    EXPECT_EQ(dc.clipBounds().right, 10);
    DevRect clip{2, 2, 50, 5};
    dc.setClipRect(&clip);
    // The clip is cut to the 10 by 10 surface: right 50 becomes 10, bottom 5 stays.
    EXPECT_EQ(dc.clipBounds().right, 10);
    EXPECT_EQ(dc.clipBounds().bottom, 5);
}

TEST(RecordingDrawContext, SyntheticMetricsFollowTheFontHeight)
{
    RecordingDrawContext dc(10, 10);
    dc.selectFont(FontRequest{u"Arial", -30, 400, false}, nullptr);
    const TextMetrics m = dc.textMetrics();
    EXPECT_EQ(m.height, 30);
    EXPECT_EQ(m.ascent + m.descent, 30);
    // Four characters, each half the height of 30 wide.
    EXPECT_EQ(dc.textExtent(u"abcd").cx, 60);
}
