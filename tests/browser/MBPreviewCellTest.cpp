/*
 * Checks the cell of the thumbnail mode through recorded draw calls: which picture or icon an
 * item's state brings up, where it lands, and how selection, dragging and rating change it.
 * Drawing also has lasting effects, which the tests follow: it creates or updates the item's entry
 * in keepers, stores the width its caption was cut for, and asks the missing-files checker when
 * one is given. The test of missing files runs the list cell through the same cases, since both
 * modes must agree.
 */
#include "PreviewCellFixture.h"
#include "../media/Eventually.h"
#include "browser/MBMissingFiles.h"
#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "browser/RotateWaitIconAngle.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <set>

using namespace orvel;
using namespace orvel::test;

namespace {

class ThumbnailCellTest : public PreviewCellFixture {
protected:
    // Draws the item unselected, focused, wholly visible, alone.
    std::unique_ptr<DrawCallRecorder> draw(MediaBrowserFile* item, Rectangle cell, bool selected = false, int nSelected = 0,
        bool focused = true, bool dragImage = false)
    {
        auto recorder = std::make_unique<DrawCallRecorder>();
        // Large enough to hold every cell drawn here, so no cell is partly outside the table.
        Rectangle table { 0, 0, 2000, 2000 };
        cellUnderTest.draw(recorder.get(), nullptr, item, cell, 0, 0, selected, table, table, dragImage, focused, nSelected,
            false);
        return recorder;
    }

    // Shares keepers with the fixture, so a test can look at what a draw left there or change an
    // entry before the next draw. The null is the keeper thread, which these tests do without.
    MBPreviewCell cellUnderTest { &controller, &keepers, nullptr };
};

// One cell 300 pixels square: large layout, wide (stars), inner rectangle 290 x 290.
constexpr Rectangle largeCell { 0, 0, 300, 300 };

TEST_F(ThumbnailCellTest, EachItemStateDrawsItsPictureOrIcon)
{
    Canvas* wait = GetDefaultImage(WorkingIconImage);
    Canvas* speaker = GetDefaultImage(SpeakerIconImage);
    Canvas* unknown = GetDefaultImage(UnknownIconImage);
    Canvas* cross = GetDefaultImage(RejectedBigCrossImage);
    Canvas* star = GetDefaultImage(StarImage);
    // In the table below a null icon means that none is expected. An image that failed to load
    // would silently switch off the icon check, so the test stops here instead.
    ASSERT_TRUE(wait && speaker && unknown && cross && star);

    struct Case {
        const char* state;
        int mediaType;
        int rate;
        // 0 no media; 1 picture; 2 sound without picture; 3 failed load; 4 offline with its picture.
        int media;
        Canvas* icon;
        bool picture;
        int litStars;
        bool stars;
        bool crosses;
    };
    const Case cases[] = {
        { "no preview yet", MediaTypeImage, 0, 0, wait, false, 0, true, false },
        { "preview", MediaTypeImage, 0, 1, nullptr, true, 0, true, false },
        { "rated 3", MediaTypeImage, 3, 1, nullptr, true, 3, true, false },
        { "rejected", MediaTypeImage, -1, 1, nullptr, true, 0, false, true },
        { "sound", MediaTypeSound, 0, 2, speaker, false, 0, true, false },
        { "load failed", MediaTypeImage, 0, 3, unknown, false, 0, true, false },
        { "offline, preview kept", MediaTypeImage, 2, 4, nullptr, true, 2, true, false },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        MediaBrowserFile* item = newItem("state" + std::to_string(index++) + ".jpg", c.mediaType, c.rate);
        if (c.media == 1 || c.media == 4) {
            // The picture fills 128 x 96 of a square canvas, and its file is larger, so the cell
            // may enlarge it.
            Media* media = giveMedia(item, newRecord(MediaTypeImage, 128, 96, 128, 128));
            if (c.media == 4)
                media->offline = true;
        } else if (c.media == 2) {
            // A record without a size stands for a sound that has no picture of its own.
            giveMedia(item, newRecord(MediaTypeSound, 0, 0, 0, 0));
        } else if (c.media == 3) {
            // The record is as empty as the sound's; the failed load state is what brings up the
            // unknown icon.
            giveMedia(item, newRecord(MediaTypeImage, 0, 0, 0, 0), MediaLoadFailed);
        }
        auto recorder = draw(item, largeCell);

        if (c.icon) {
            auto icons = canvasesOf(*recorder, c.icon);
            ASSERT_EQ(icons.size(), 1u);
            // Centred in the picture area: x 10..290, y 10..(name line top - 10).
            float textY = std::trunc(295 - float(cellUnderTest.font->height()) - 5);
            float areaH = (textY - 10) - 10;
            // Positions are cut to whole pixels. The area's middle is at 150, so an icon 32 wide
            // would start at 134.
            EXPECT_EQ(icons[0].x, std::trunc(10 + 280 * 0.5f - float(c.icon->width()) * 0.5f));
            EXPECT_EQ(icons[0].y, std::trunc(10 + areaH * 0.5f - float(c.icon->height()) * 0.5f));
        }
        auto pictures = picturesOf(*recorder);
        EXPECT_EQ(pictures.size(), c.picture ? 1u : 0u);
        if (c.picture && !pictures.empty()) {
            // A reduced preview (128 x 96 of a 640 x 480 file) is enlarged to the area's width.
            float s = 280.0f / 128.0f;
            EXPECT_FLOAT_EQ(pictures[0].x, 10);
            EXPECT_FLOAT_EQ(pictures[0].y, 10);
            EXPECT_FLOAT_EQ(pictures[0].width, 128 * s);
            ASSERT_EQ(keepers.count(item->urlID()), 1u);
            EXPECT_TRUE(keepers[item->urlID()].inUse);
            EXPECT_NE(keepers[item->urlID()].preview, nullptr);
        }
        // Items shown by an icon leave no keeper behind; only a drawn picture needs one.
        EXPECT_EQ(keepers.count(item->urlID()), c.picture ? 1u : 0u);

        auto stars = canvasesOf(*recorder, star);
        EXPECT_EQ(stars.size(), c.stars ? 5u : 0u);
        int lit = 0;
        // All five stars are drawn for each item that isn't rejected, and the colour alone tells
        // the lit ones from the rest.
        for (const auto& call : stars)
            lit += call.colors[0] == UISelectedText;
        EXPECT_EQ(lit, c.litStars);
        if (c.stars && !stars.empty()) {
            // The stars are placed from the cell's right and bottom edges: x 230 and y 278 in a
            // cell of 300.
            EXPECT_EQ(stars[0].x, 300 - 70);
            EXPECT_EQ(stars[0].y, 300 - 22);
        }

        auto crosses = canvasesOf(*recorder, cross);
        ASSERT_EQ(crosses.size(), c.crosses ? 2u : 0u);
        if (c.crosses) {
            // The first cross lies one pixel lower and further right than the second, which is
            // drawn over it.
            EXPECT_EQ(crosses[0].x, 12);
            EXPECT_EQ(crosses[0].y, 12);
            EXPECT_EQ(crosses[1].x, 11);
            EXPECT_EQ(crosses[1].y, 11);
            auto boxes = recorder->ofKind("roundBox");
            ASSERT_FALSE(boxes.empty());
            // Rejection also fades the box behind the picture to half its usual alpha.
            EXPECT_FLOAT_EQ(boxes[0].colors[0].alpha, UIDarkColor.alpha * 0.5f);
        }
    }
}

// An item whose file is gone keeps its picture, faint, under the unknown mark; with or without a
// picture, the mark stands where the wait icon would turn. So in both modes of the grid.
TEST_F(ThumbnailCellTest, AnItemWhoseFileIsGoneShowsTheUnknownMarkInBothModes)
{
    // Declared before the checker, whose thread reads them until the checker is destroyed.
    std::set<int> gone;
    std::mutex goneLock;
    // The one checker serves both cells below. With a recheck time of 0, its answers are not held
    // on to between draws.
    MBMissingFiles missing(nullptr, 0);
    missing.pathOf = [&](int urlID) {
        // The checker's thread reads the set while the loop below adds ids to it, so both sides
        // take the lock.
        std::lock_guard hold(goneLock);
        // The root folder exists; nothing lies under /gone.
        return String(gone.count(urlID) ? "/gone/file.jpg" : "/");
    };
    MBPreviewCell thumbnail { &controller, &keepers, nullptr, &missing };
    MBPreviewByTextCell list { &controller, &keepers, &missing };
    struct Mode {
        const char* name;
        Cell* cell;
        Rectangle frame;
    } modes[] = { { "thumbnail", &thumbnail, largeCell }, { "list", &list, { 0, 0, 400, 70 } } };
    Canvas* unknown = GetDefaultImage(UnknownIconImage);
    Canvas* wait = GetDefaultImage(WorkingIconImage);
    struct Case {
        const char* state;
        bool withPicture;
        bool gone;
    } cases[] = { { "present", true, false }, { "gone", true, true }, { "gone, no preview", false, true } };
    int index = 0;
    for (const Mode& mode : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode.name) + ", " + c.state);
            MediaBrowserFile* item = newItem("lost" + std::to_string(index++) + ".jpg", MediaTypeImage);
            if (c.withPicture)
                giveMedia(item, newRecord(MediaTypeImage, 128, 96, 128, 128));
            // The id is marked as gone before the first draw, so the thread's first look at this
            // item already finds no file.
            if (c.gone) {
                std::lock_guard hold(goneLock);
                gone.insert(item->urlID());
            }
            auto drawn = [&] {
                auto recorder = std::make_unique<DrawCallRecorder>();
                Rectangle table { 0, 0, 2000, 2000 };
                mode.cell->draw(recorder.get(), nullptr, item, mode.frame, 0, 0, false, table, table, false, true, 0,
                    false);
                return recorder;
            };
            // The first draw only raises the question, as an item counts as present until the
            // thread has looked. The second draw, after nothing is pending, shows the answer.
            drawn();
            ASSERT_TRUE(eventually([&] { return missing.pendingCount() == 0; }));
            auto recorder = drawn();
            EXPECT_EQ(canvasesOf(*recorder, unknown).size(), c.gone ? 1u : 0u);
            // The wait icon is left for items that have neither a picture nor a missing file; the
            // unknown mark takes its place when the file is gone.
            EXPECT_EQ(canvasesOf(*recorder, wait).size(), !c.withPicture && !c.gone ? 1u : 0u);
            auto pictures = picturesOf(*recorder);
            ASSERT_EQ(pictures.size(), c.withPicture ? 1u : 0u);
            if (c.withPicture) {
                if (c.gone) {
                    EXPECT_LT(pictures[0].colors[0].alpha, 0.5f) << "faint";
                } else {
                    EXPECT_FLOAT_EQ(pictures[0].colors[0].alpha, 1.0f);
                }
            }
        }
    }
}

TEST_F(ThumbnailCellTest, TheNameLineLeavesRoomForTheStarsOfWideCellsOnly)
{
    MediaBrowserFile* item = newItem("a:b.jpg", MediaTypeImage);
    item->setVideoCodec(String("jpeg"));
    // 250 is the last width without stars and 251 the first with them.
    for (float width : { 250.0f, 251.0f }) {
        SCOPED_TRACE(width);
        auto recorder = draw(item, { 0, 0, width, 200 });
        auto texts = recorder->ofKind("text");
        ASSERT_EQ(texts.size(), 1u);
        // A width of 250 leaves 231 for the name. At 251 there would be 232, but the stars take 70
        // and leave 162, so the slightly wider cell has the shorter name line.
        int expected = int((width - 10) - 5 - 4) - (width > 250 ? 70 : 0);
        EXPECT_EQ(texts[0].widthLimit, expected);
        EXPECT_EQ(item->captionCutWidth(), expected);
        EXPECT_EQ(texts[0].text, cellUnderTest.font->stringForWidth(String("a/b (jpeg)"), expected));
        EXPECT_EQ(canvasesOf(*recorder, GetDefaultImage(StarImage)).size(), width > 250 ? 5u : 0u);
    }
    MediaBrowserFile* noCodec = newItem("plain.jpg", MediaTypeImage);
    auto texts = draw(noCodec, largeCell)->ofKind("text");
    ASSERT_EQ(texts.size(), 1u);
    // The parentheses stay when there is no codec, unlike in the list cell's type line.
    EXPECT_EQ(texts[0].text, String("plain ()"));
}

// An image needs an inner height of 91 for its name line and a sound just 55. One pixel less
// removes the line in both cases.
TEST_F(ThumbnailCellTest, SmallCellsShowANameLineOnlyForTallEnoughSounds)
{
    struct Case {
        int mediaType;
        float innerHeight;
        size_t lines;
    };
    for (Case c : { Case { MediaTypeImage, 91, 1 }, Case { MediaTypeImage, 90, 0 }, Case { MediaTypeSound, 55, 1 },
             Case { MediaTypeSound, 54, 0 } }) {
        SCOPED_TRACE(std::to_string(c.mediaType) + " at " + std::to_string(int(c.innerHeight)));
        MediaBrowserFile* item = newItem("s" + std::to_string(items.size()) + ".jpg", c.mediaType);
        // The border takes 5 pixels on each side, so the cell is 10 higher than its inner
        // rectangle.
        auto recorder = draw(item, { 0, 0, 200, c.innerHeight + 10 });
        EXPECT_EQ(recorder->ofKind("text").size(), c.lines);
    }
}

TEST_F(ThumbnailCellTest, AQuarterTurnedPictureKeepsItsProportions)
{
    MediaBrowserFile* item = newItem("turned.jpg", MediaTypeImage);
    item->orientation = TransformRotate90;
    // The picture is the whole file: never enlarged.
    giveMedia(item, newRecord(MediaTypeImage, 160, 120, 256, 256, 160, 120));
    auto recorder = draw(item, largeCell);
    auto pictures = picturesOf(*recorder);
    ASSERT_EQ(pictures.size(), 1u);
    // Turned, the picture is 120 x 160 and fits the 280-pixel area unscaled.
    EXPECT_FLOAT_EQ(pictures[0].x, 10 + (120 - 256));
    // Only x is shifted. The turned picture is 120 wide and lies at the right end of the 256-pixel
    // canvas, so the canvas starts at 10 - 136 = -126 to bring the picture's left edge to 10.
    EXPECT_FLOAT_EQ(pictures[0].y, 10);
    EXPECT_FLOAT_EQ(pictures[0].width, 256);
    EXPECT_FLOAT_EQ(pictures[0].height, 256);
    // The cell doesn't turn any pixels itself: it passes the turn on with the draw call, and the
    // position above is chosen to match it.
    EXPECT_EQ(pictures[0].transform, TransformRotate90);
}

TEST_F(ThumbnailCellTest, SelectionDragAndMultipleSelectionChangeTheAlphas)
{
    MediaBrowserFile* item = newItem("sel.jpg", MediaTypeImage);
    giveMedia(item, newRecord(MediaTypeImage, 128, 96, 128, 128));

    // Dragging: only selected cells are drawn, at alpha 0.4.
    EXPECT_TRUE(draw(item, largeCell, false, 1, true, true)->calls.empty());
    auto dragged = draw(item, largeCell, true, 1, true, true);
    ASSERT_EQ(picturesOf(*dragged).size(), 1u);
    ASSERT_EQ(dragged->ofKind("cornerCanvas").size(), 1u);
    // The two alphas multiply: 0.8 for the selection gradient, as in the plain selected case
    // below, times 0.4 for the drag gives 0.32.
    EXPECT_FLOAT_EQ(dragged->ofKind("cornerCanvas")[0].colors[1].alpha, 0.4f * 0.8f);
    EXPECT_FLOAT_EQ(picturesOf(*dragged).back().colors[0].alpha, 0.4f);

    // Another item of a multiple selection: picture at 0.5; its box too without the focus.
    auto other = draw(item, largeCell, false, 2, false);
    // The item itself is not selected while two others are, so it steps back behind them.
    EXPECT_FLOAT_EQ(picturesOf(*other).back().colors[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(other->ofKind("roundBox")[0].colors[0].alpha, 0.5f);

    // Selected in a tall cell: the gradient, then the large stripes with one colour per corner.
    auto selected = draw(item, { 0, 0, 300, 220 }, true, 1);
    auto stripes = selected->ofKind("cornerCanvas");
    ASSERT_EQ(stripes.size(), 1u);
    // Compared by pointer, so the cell must use the controller's own stripe canvas and not a copy.
    EXPECT_EQ(stripes[0].canvas, controller.selectionStripe(0));
    EXPECT_FLOAT_EQ(stripes[0].colors[1].alpha, 0.8f);
    auto texts = selected->ofKind("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].colors[0], UISelectedText);
}

// The cell's inner part runs from 5 to 295, with the right and bottom edges outside it. The zone
// from 294 to 295 hits and the next one misses. A zone needs only to overlap this part, so one
// covering the whole cell hits too.
TEST_F(ThumbnailCellTest, HitTestIgnoresTheFivePixelBorder)
{
    struct Case {
        Rectangle zone;
        bool hit;
    };
    for (Case c : { Case { { 4, 50, 5, 51 }, false }, Case { { 5, 50, 6, 51 }, true }, Case { { 294, 50, 295, 51 }, true },
             Case { { 295, 50, 296, 51 }, false }, Case { { 50, 295, 51, 296 }, false }, Case { { 0, 0, 300, 300 }, true } }) {
        EXPECT_EQ(cellUnderTest.hitTest(c.zone, nullptr, nullptr, largeCell, 0, 0), c.hit) << c.zone.left << "," << c.zone.top;
    }
}

TEST_F(ThumbnailCellTest, ALargeCellAsksTheKeeperThreadOnceItKeepsThePreview)
{
    // Without a keeper thread given, the cell still keeps the media for a later full load.
    MediaBrowserFile* item = newItem("large.jpg", MediaTypeImage);
    giveMedia(item, newRecord(MediaTypeImage, 128, 96, 128, 128));
    draw(item, largeCell);
    // The draw itself created this entry; the test put nothing into keepers before.
    ASSERT_EQ(keepers.count(item->urlID()), 1u);
    EXPECT_NE(keepers[item->urlID()].media, nullptr);

    // A keeper told there is no high-resolution thumbnail draws the media's own canvas; none
    // here, so the record's picture stays.
    keepers[item->urlID()].noHighRes = true;
    EXPECT_EQ(picturesOf(*draw(item, largeCell)).size(), 1u);

    // Drawn at 200 or less, the cell gives the high-resolution picture and media back.
    auto* big = new Canvas;
    // The reference taken here goes to the keeper entry along with the pointer, so the test
    // doesn't release the canvas itself.
    big->retain();
    big->setSize(1000, 750);
    keepers[item->urlID()].highResCanvas = big;
    // 200 is the largest size that counts as small. Both the canvas and the media are dropped from
    // the entry, but the entry itself stays.
    draw(item, { 0, 0, 200, 200 });
    EXPECT_EQ(keepers[item->urlID()].highResCanvas, nullptr);
    EXPECT_EQ(keepers[item->urlID()].media, nullptr);
}

} // namespace
