#include "render/CanvasTestSupport.h"
#include "render/SyntheticFontTable.h"

#include "core/String.h"
#include "render/Canvas.h"
#include "render/CaptionCache.h"
#include "render/FontImage.h"
#include "render/ShapeCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace orvel;
using orvel::test::pixelAt;
using orvel::test::pixelsOf;

namespace {

// The caches' clock, moved by the tests alone.
std::atomic<double> fakeNow { 1000.0 };
double fakeClock() { return fakeNow.load(); }

class CanvasCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        CaptionToCanvasCacheClock().set(fakeClock);
        ShapeToCanvasCacheClock().set(fakeClock);
        InitCaptionToCanvasCache();
        InitShapeToCanvasCache();
    }

    void TearDown() override
    {
        // Nothing stays for the next test.
        fakeNow = fakeNow + 100.0;
        PurgeCaptionToCanvasCache();
        PurgeShapeToCanvasCache();
    }

    static void advance(double seconds) { fakeNow = fakeNow + seconds; }

    Canvas* caption(const char* text, TextWrap wrap, int32_t width, bool cache = true, bool powerOfTwo = false,
        int32_t* textWidth = nullptr)
    {
        return CaptionToCanvas(text, &font, wrap, TextAlignement::Left, width, cache, powerOfTwo, textWidth);
    }

    orvel::test::SyntheticTable table;
    FontImage font { table.words.data(), 0 };
};

TEST_F(CanvasCacheTest, CaptionIsTheTextInWhiteCoverage)
{
    int32_t textWidth = -1;
    Canvas* canvas = caption("a b", TextWrap::OneLine, 100, true, false, &textWidth);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(textWidth, 9);
    EXPECT_EQ(canvas->width(), 9);
    EXPECT_EQ(canvas->height(), 5);

    Canvas expected;
    expected.setSize(9, 5);
    expected.clear(Color {});
    font.drawString(&expected, 0, 0, "a b", BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(pixelsOf(*canvas), pixelsOf(expected));
    canvas->release();
}

TEST_F(CanvasCacheTest, OnlyWrappedCaptionsDependOnTheWidth)
{
    Canvas* narrow = caption("ab ab", TextWrap::OneLine, 8);
    Canvas* wide = caption("ab ab", TextWrap::OneLine, 50);
    EXPECT_EQ(narrow, wide);
    EXPECT_EQ(narrow->width(), 16) << "a single line is not limited to the width";

    Canvas* wrappedNarrow = caption("ab ab", TextWrap::AtWidth, 8);
    Canvas* wrappedWide = caption("ab ab", TextWrap::AtWidth, 50);
    EXPECT_NE(wrappedNarrow, wrappedWide);
    EXPECT_NE(wrappedNarrow, narrow);
    EXPECT_EQ(wrappedNarrow->width(), 7);
    EXPECT_EQ(wrappedNarrow->height(), 10);
    // The second line "ab" starts at the left edge of the second row.
    EXPECT_EQ(pixelAt(*wrappedNarrow, 0, 5), orvel::test::SyntheticTable::glyphWord('a'));

    for (Canvas* canvas : { narrow, wide, wrappedNarrow, wrappedWide })
        canvas->release();
}

TEST_F(CanvasCacheTest, PowerOfTwoSizesStopAt256)
{
    struct Case {
        std::string text;
        int32_t width, height;
    };
    const Case cases[] = {
        { "WWWab", 64, 8 },                // 37 x 5
        { std::string(30, 'W'), 300, 5 },  // 512 would exceed 256
        { "", 0, 0 },
    };
    for (const Case& c : cases) {
        int32_t textWidth = -1;
        Canvas* canvas = caption(c.text.c_str(), TextWrap::OneLine, 1000, false, true, &textWidth);
        EXPECT_EQ(canvas->width(), c.width) << c.text;
        EXPECT_EQ(canvas->height(), c.height) << c.text;
        EXPECT_EQ(textWidth, font.stringWidth(c.text.c_str()));
        canvas->release();
    }
}

TEST_F(CanvasCacheTest, UncachedCaptionsBelongToTheCallerAlone)
{
    int before = CaptionToCanvasCacheCount();
    Canvas* own = caption("cab", TextWrap::OneLine, 100, false);
    EXPECT_EQ(own->retainCount(), 1);
    EXPECT_EQ(CaptionToCanvasCacheCount(), before);
    Canvas* shared = caption("cab", TextWrap::OneLine, 100, true);
    EXPECT_NE(shared, own);
    EXPECT_EQ(shared->retainCount(), 2);
    EXPECT_EQ(CaptionToCanvasCacheCount(), before + 1);
    Canvas* again = caption("cab", TextWrap::OneLine, 100, true);
    EXPECT_EQ(again, shared);
    EXPECT_EQ(shared->retainCount(), 3);
    for (Canvas* canvas : { own, shared, again })
        canvas->release();
}

TEST_F(CanvasCacheTest, PurgeDropsOnlyOldEntriesThatNobodyHolds)
{
    int before = CaptionToCanvasCacheCount();
    Canvas* held = caption("held", TextWrap::OneLine, 100);
    caption("dropped", TextWrap::OneLine, 100)->release();
    caption("refreshed", TextWrap::OneLine, 100)->release();
    EXPECT_EQ(CaptionToCanvasCacheCount(), before + 3);

    advance(4);
    caption("refreshed", TextWrap::OneLine, 100)->release();
    advance(2);
    PurgeCaptionToCanvasCache();
    EXPECT_EQ(CaptionToCanvasCacheCount(), before + 2) << "only the old entry nobody holds goes";
    EXPECT_EQ(held->retainCount(), 2);

    advance(10);
    PurgeCaptionToCanvasCache();
    EXPECT_EQ(CaptionToCanvasCacheCount(), before + 1) << "a held canvas survives however old";
    held->release();
    PurgeCaptionToCanvasCache();
    EXPECT_EQ(CaptionToCanvasCacheCount(), before);
}

TEST_F(CanvasCacheTest, CheckActionPurgesOnceFiveSecondsGathered)
{
    CacheCheckPeriodical check;
    EXPECT_DOUBLE_EQ(check.period, 0.2);
    int before = CaptionToCanvasCacheCount();
    caption("old", TextWrap::OneLine, 100)->release();
    // Without the cache's own thread, whose purge would race with this one; the entries stay.
    CleanupCaptionToCanvasCache();
    advance(6);
    EXPECT_TRUE(check.action(2.0));
    EXPECT_TRUE(check.action(2.9));
    EXPECT_EQ(CaptionToCanvasCacheCount(), before + 1);
    EXPECT_TRUE(check.action(0.2));
    EXPECT_EQ(CaptionToCanvasCacheCount(), before);
    InitCaptionToCanvasCache();
}

TEST_F(CanvasCacheTest, StoppedCachesAnswerNothingAndKeepTheirEntries)
{
    Canvas* kept = caption("kept", TextWrap::OneLine, 100);
    Canvas* pattern = ShapeToCanvas(VerticalLinesShape, 4, 4, true);
    CleanupCaptionToCanvasCache();
    CleanupShapeToCanvasCache();
    EXPECT_EQ(caption("kept", TextWrap::OneLine, 100), nullptr);
    EXPECT_EQ(ShapeToCanvas(VerticalLinesShape, 4, 4, true), nullptr);
    EXPECT_EQ(kept->retainCount(), 2);

    InitCaptionToCanvasCache();
    InitShapeToCanvasCache();
    Canvas* again = caption("kept", TextWrap::OneLine, 100);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(ShapeToCanvas(VerticalLinesShape, 4, 4, true), pattern);
    for (Canvas* canvas : { kept, again, pattern, pattern })
        canvas->release();
}

TEST_F(CanvasCacheTest, PatternsAreStripesEveryThreePixels)
{
    constexpr uint32_t white = 0xFFFFFFFF;
    Canvas* lines = ShapeToCanvas(VerticalLinesShape, 7, 3, false);
    Canvas* bars = ShapeToCanvas(HorizontalBarsShape, 2, 7, false);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(pixelAt(*lines, x, y), x % 3 == 0 ? white : 0u) << x << "," << y;
    for (int32_t y = 0; y < 7; ++y)
        EXPECT_EQ(pixelAt(*bars, 1, y), y % 3 != 2 ? white : 0u) << y;

    Canvas* wheel = ShapeToCanvas(ColorWheelShape, 16, 16, false);
    Canvas expected;
    expected.setSize(16, 16);
    expected.clear(Color {});
    expected.drawColorWheel();
    EXPECT_EQ(pixelsOf(*wheel), pixelsOf(expected));

    Canvas* unknown = ShapeToCanvas(ShapeToCanvasDesc(9), 3, 2, false);
    EXPECT_EQ(pixelsOf(*unknown), std::vector<uint32_t>(6, 0u));

    Canvas* cached = ShapeToCanvas(VerticalBarsShape, 5, 5, true);
    EXPECT_EQ(ShapeToCanvas(VerticalBarsShape, 5, 5, true), cached);
    EXPECT_NE(ShapeToCanvas(VerticalBarsShape, 5, 6, true), cached);
    EXPECT_EQ(cached->retainCount(), 3);
    for (Canvas* canvas : { lines, bars, wheel, unknown, cached, cached })
        canvas->release();
}

TEST_F(CanvasCacheTest, PatternPurgeFollowsTheSameRules)
{
    int before = ShapeToCanvasCacheCount();
    Canvas* held = ShapeToCanvas(HorizontalLinesShape, 9, 9, true);
    ShapeToCanvas(HorizontalLinesShape, 9, 10, true)->release();
    advance(6);
    PurgeShapeToCanvasCache();
    EXPECT_EQ(ShapeToCanvasCacheCount(), before + 1);
    held->release();
    ShapeCacheCheckPeriodical check;
    EXPECT_TRUE(check.action(5.0));
    EXPECT_EQ(ShapeToCanvasCacheCount(), before);
}

} // namespace
