/*
 * Draws a CatalogCell into a recorder and checks the texts, colours and image places that come
 * out. Each table entry gives a ScriptedCatalogue its load state, count or picture, passes it to
 * draw() and reads the recorder's lists by index. One cell serves a whole table, but library and
 * recorder are new for each entry, because the recorder's lists only grow.
 */
#include "CellDrawingRecorder.h"

#include "browser/CatalogCell.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaPreview.h"
#include "render/Canvas.h"
#include "render/Palette.h"
#include "render/RenderContext.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orvel;

namespace {

using RecordingContext = test::CellDrawingRecorder;

class ScriptedCatalogue : public MediaBrowserLibrary {
public:
    // The preview goes out with an added reference, so a caller that releases what it gets leaves
    // the test's own reference intact.
    MediaPreview* thumbnailPreview(SimpleRenderTransform& orientation, int& count) override
    {
        orientation = TransformNone;
        count = itemCount;
        if (preview)
            preview->retain();
        return preview;
    }
    int itemCount { -1 };
    MediaPreview* preview { nullptr };
};

struct Row {
    const char* name;
    bool loaded;
    double percent;
    int count;
    bool selected;
    bool dragImage;
    const char* line; // null: no second line
};

TEST(CatalogCellTest, DrawsEachStateOfARow)
{
    // Loading at 42.9 percent shows the percentage instead of the count of 7, cut to 42 and not
    // rounded to 43, while the alphas below use the full 42.9. At 0 percent the count still shows.
    // The empty line of the last row is not compared, because that row must draw nothing.
    const Row rows[] = {
        { "one clip", true, 0, 1, false, false, "1 Clip" },
        { "many clips", true, 0, 250, false, false, "250 Clips" },
        { "empty and loaded", true, 0, -1, false, false, nullptr },
        { "not loading yet", false, 0, 0, false, false, "0 Clips" },
        { "loading", false, 42.9, 7, false, false, " (42%)" },
        { "loading selected", false, 42.9, 7, true, false, " (42%)" },
        { "selected in a drag image", true, 0, 3, true, true, "3 Clips" },
        { "unselected in a drag image", true, 0, 3, false, true, "" },
    };
    CatalogCell* cell = new CatalogCell;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* catalogue = new ScriptedCatalogue;
        catalogue->retain();
        catalogue->setName(row.name);
        catalogue->setLoadState(row.loaded ? LibraryLoaded : LibraryLoadingInBackground);
        if (!row.loaded)
            catalogue->updateLoadingPercent(row.percent);
        catalogue->itemCount = row.count;
        RecordingContext recording;
        RecordingContext* ctx = &recording;
        cell->draw(ctx, nullptr, catalogue, { 0, 0, 300, 38 }, 0, 0, row.selected, {}, {}, row.dragImage, false, 0,
            false);
        if (row.dragImage && !row.selected) {
            EXPECT_EQ(ctx->calls(), 0u);
        } else {
            ASSERT_GE(ctx->texts.size(), 2u);
            EXPECT_EQ(ctx->texts[0].text, row.name);
            EXPECT_EQ(ctx->texts[1].color, row.selected ? UISelectedText : UILightColor);
            EXPECT_EQ(ctx->texts.size(), row.line ? 3u : 2u);
            if (row.line && ctx->texts.size() == 3) {
                EXPECT_EQ(ctx->texts[2].text, row.line);
            }
            ASSERT_FALSE(ctx->fills.empty());
            EXPECT_FLOAT_EQ(ctx->fills[0].color.alpha, row.loaded ? 0.9f : float(row.percent / 100));
            if (row.selected) {
                // The selection gradient comes first; a loading one turns the hue.
                ASSERT_FALSE(ctx->gradients.empty());
                Color base = UIRelaxedSelectColor;
                // Loading, red is expected to take the base's green, and blue its red. The leading
                // 0 fills the alpha's place and is not used: the next check works out the alpha
                // itself, 0.429 at 42.9 percent.
                Color expected = row.loaded ? base : Color { 0, base.green, base.blue, base.red };
                EXPECT_FLOAT_EQ(ctx->gradients[0].alpha, float(row.loaded ? 1.0 : row.percent * 0.01));
                EXPECT_EQ(ctx->gradients[0].red, expected.red);
                EXPECT_EQ(ctx->gradients[0].blue, expected.blue);
            }
        }
        catalogue->release();
    }
    cell->release();
}

TEST(CatalogCellTest, FitsTheThumbnailIntoItsSlotWithoutEnlargingIt)
{
    struct Case {
        int width, height;
        Rectangle drawn;
    };
    // Row 300 x 38: the slot runs from x 250 to 290 and from y 7, 26 high.
    const float s = 26.0f / 120;
    // The slot is 40 x 26. For 160 x 120 the height binds, as 26 / 120 is less than 40 / 160, so
    // the picture is about 34.7 wide around x 270. 20 x 10 could be doubled, yet it keeps its size
    // and is centred at (270, 20).
    const Case cases[] = {
        { 160, 120, { 270 - 80 * s, 7, 270 + 80 * s, 33 } },
        { 20, 10, { 260, 15, 280, 25 } },
    };
    CatalogCell* cell = new CatalogCell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto* canvas = new Canvas;
        canvas->setSize(c.width, c.height);
        auto* preview = new MediaPreview;
        preview->canvas = canvas;
        canvas->retain();
        preview->pictureWidth = c.width;
        preview->pictureHeight = c.height;
        preview->retain();
        auto* catalogue = new ScriptedCatalogue;
        catalogue->retain();
        catalogue->setLoadState(LibraryLoaded);
        catalogue->preview = preview;
        RecordingContext recording;
        RecordingContext* ctx = &recording;
        cell->draw(ctx, nullptr, catalogue, { 0, 0, 300, 38 }, 0, 0, false, {}, {}, false, false, 0, false);
        ASSERT_EQ(ctx->canvases.size(), 1u);
        Rectangle drawn = ctx->canvases[0];
        EXPECT_NEAR(drawn.left, c.drawn.left, 0.01);
        EXPECT_NEAR(drawn.top, c.drawn.top, 0.01);
        EXPECT_NEAR(drawn.right, c.drawn.right, 0.01);
        EXPECT_NEAR(drawn.bottom, c.drawn.bottom, 0.01);
        // ScriptedCatalogue holds this pointer without a reference of its own, so the test clears
        // it before giving back the reference taken with retain().
        catalogue->preview = nullptr;
        catalogue->release();
        preview->release();
    }
    cell->release();
}

} // namespace
