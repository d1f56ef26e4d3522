/*
 * Draws the flat folder cell, the column cell and the special folder button into a recorder and
 * checks places, texts and the number of image layers. The fixture's group() makes folders with a
 * set item count and sub-groups, draw() and hits() pass them to a cell with fixed table arguments,
 * and TearDown() releases them after the test. The button tests need no fixture: they press a
 * button or draw its face directly, and the pressing test collects the messages in a ValueLog.
 */
#include "CellDrawingRecorder.h"

#include "browser/MBFolderCell.h"
#include "browser/MBHieraFolderCell.h"
#include "browser/MBSpecialFolderButton.h"
#include "catalog/MediaBrowserGroup.h"
#include "core/Message.h"
#include "core/MessageHandler.h"
#include "platform/linux/Event.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ControlMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

namespace {

// The cells' images as their places.
class RecordingContext : public test::CellDrawingRecorder {
public:
    bool drewNothing() const { return calls() == 0; }
};

// A group whose item count is set by the test.
class CountedGroup : public MediaBrowserGroup {
public:
    CountedGroup(MediaGroupType kind, const char* name, int items, MediaBrowserGroup* super = nullptr)
        : MediaBrowserGroup(nullptr, super)
        , m_items(items)
    {
        // Set here because the base constructor is given just the parent; this-> is needed where
        // the parameter hides the member.
        type = kind;
        this->name = String(name);
    }
    int nObjects() override { return m_items; }

private:
    int m_items;
};

// Groups made by a test, with their sub-groups, gone with it.
class FolderCellsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Sub-groups are not in this list; group() hands them to their parent through
        // appendSubgroup().
        for (MediaBrowserGroup* group : made)
            group->release();
    }

    CountedGroup* group(MediaGroupType kind, const char* name, int items = 0, int subgroups = 0)
    {
        auto* made_ = new CountedGroup(kind, name, items);
        made_->retain();
        made.push_back(made_);
        // Each sub-group is told its parent and is also appended to it. It reports no items, so a
        // test sets the two counts apart from each other.
        for (int i = 0; i < subgroups; ++i)
            made_->appendSubgroup(new CountedGroup(GROUP, "sub", 0, made_));
        return made_;
    }

    // Drawn in a table whose whole rectangle shows.
    static void draw(RecordingContext& context, Cell& cell, Object* object, Rectangle r, bool selected = false,
        bool dragImage = false)
    {
        Rectangle table { 0, 0, 1000, 1000 };
        cell.draw(&context, nullptr, object, r, 0, 0, selected, table, table, dragImage, true, 1, false);
    }

    static bool drawsNothing(Cell& cell, Object* object, Rectangle r, bool selected, bool dragImage)
    {
        RecordingContext context;
        draw(context, cell, object, r, selected, dragImage);
        return context.drewNothing();
    }

    static bool hits(Cell& cell, Object* object, Rectangle r, float x, float y)
    {
        // A point is tested as a one-pixel square, so x 139 covers 139 to 140 and x 140 covers 140
        // to 141.
        return cell.hitTest({ x, y, x + 1, y + 1 }, nullptr, object, r, 0, 0);
    }

    std::vector<MediaBrowserGroup*> made;
};

// The small cell is half the big one each way, 50 x 49 against 100 x 98. The flat cell's tests
// switch its layout through this size alone.
constexpr Rectangle bigCell { 200, 300, 300, 398 };
constexpr Rectangle smallCell { 200, 300, 250, 349 };

TEST_F(FolderCellsTest, TheFlatCellPlacesIconNameAndCountByLayout)
{
    // Big cells put the name 17 right of and 58 below their corner, small ones 10 and 32.
    // Sub-groups are counted in preference to items, so 5 clips and 2 sub-groups read "2 Groups".
    // With neither, a big cell still draws an empty count text, whereas a small cell draws no
    // count text at all.
    struct Case {
        const char* name;
        MediaGroupType kind;
        int items;
        int subgroups;
        Rectangle cell;
        Rectangle firstImage;
        size_t layers; // unselected; 0: not counted
        float textX, textY;
        const char* count; // null: no count line
    } cases[] = {
        { "big library", LIBRARY, 3, 0, bigCell, { 196, 280, 296, 380 }, 6, 217, 358, "3 Clips" },
        { "one clip", LIBRARY, 1, 0, bigCell, { 196, 280, 296, 380 }, 6, 217, 358, "1 Clip" },
        { "groups win over clips", LIBRARY, 5, 2, bigCell, { 196, 280, 296, 380 }, 6, 217, 358, "2 Groups" },
        { "empty", LIBRARY, 0, 0, bigCell, { 196, 280, 296, 380 }, 6, 217, 358, "" },
        { "small library", LIBRARY, 3, 0, smallCell, { 175, 267, 275, 367 }, 6, 210, 332, nullptr },
        { "last imports, none", LASTIMPORTS, 0, 0, bigCell, { 196, 280, 296, 380 }, 3, 217, 358, "" },
        { "last imports, some", LASTIMPORTS, 2, 0, bigCell, { 196, 280, 296, 380 }, 4, 217, 358, "2 Clips" },
        // The disk folder's image is centred in the box.
        { "disk group", DISKGROUP, 0, 0, bigCell, { 196 + 16, 280 + 26, 196 + 16 + 67, 280 + 26 + 48 }, 0, 217, 358,
            "" },
    };
    MBFolderCell cell;
    ASSERT_NE(cell.font, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaBrowserGroup* shown = group(c.kind, "Trip", c.items, c.subgroups);
        RecordingContext context;
        draw(context, cell, shown, c.cell);
        ASSERT_FALSE(context.canvases.empty());
        // For the disk group the 67 x 48 image leaves 33 and 52 of the 100 x 100 box, so it starts
        // 16 (16.5 cut down) and 26 in.
        EXPECT_EQ(context.canvases.front(), c.firstImage);
        if (c.layers)
            EXPECT_EQ(context.canvases.size(), c.layers);
        ASSERT_EQ(context.texts.size(), c.count ? 2u : 1u);
        EXPECT_EQ(context.texts[0].text, "Trip");
        EXPECT_EQ(context.texts[0].x, c.textX);
        EXPECT_EQ(context.texts[0].y, c.textY);
        if (c.count) {
            EXPECT_EQ(context.texts[1].text, c.count);
            // The count line lies one font height and 3 pixels below the name, so its place
            // depends on the cell's font.
            EXPECT_EQ(context.texts[1].y, c.textY + float(cell.font->height() + 3));
        }
        // Selected, the selection layer comes in.
        if (c.layers) {
            // A fresh recorder, since the layers drawn before would otherwise be counted again.
            RecordingContext selected;
            draw(selected, cell, shown, c.cell, true);
            EXPECT_EQ(selected.canvases.size(), c.layers + 1);
        }
        // The name sits in its dark box.
        ASSERT_FALSE(context.fills.empty());
        EXPECT_EQ(context.fills[0].r.left, c.textX - 4);
        EXPECT_EQ(context.fills[0].r.top, c.textY - 1);
    }
}

TEST_F(FolderCellsTest, TheFlatCellDrawsNothingWithoutAGroupOrAsTheImageOfAnUnselectedDrag)
{
    MBFolderCell cell;
    EXPECT_TRUE(drawsNothing(cell, nullptr, bigCell, false, false));
    MediaBrowserGroup* shown = group(GROUP, "Trip", 1);
    EXPECT_TRUE(drawsNothing(cell, shown, bigCell, false, true));
    EXPECT_FALSE(drawsNothing(cell, shown, bigCell, true, true));
}

TEST_F(FolderCellsTest, TheFlatCellIsHitOnItsIconAndItsNameOnlyAndRenamesBelowTheIcon)
{
    MBFolderCell cell;
    MediaBrowserGroup* shown = group(GROUP, "Trip", 1);
    // The hit area is narrower than the drawn image, which starts at x 196: 212 still misses and
    // 214 hits. The name points lie one pixel inside the text's place, (217, 358) in the big cell
    // and (210, 332) in the small one.
    struct Case {
        const char* name;
        Rectangle cell;
        float x, y;
        bool hit;
    } cases[] = {
        { "big icon", bigCell, 214, 305, true },
        { "left of the big icon", bigCell, 212, 305, false },
        { "right of the big icon", bigCell, 296, 320, false },
        { "big name", bigCell, 218, 359, true },
        { "below the big name", bigCell, 218, 390, false },
        { "small icon", smallCell, 206, 301, true },
        { "small name", smallCell, 211, 333, true },
        { "corner of the small cell", smallCell, 248, 347, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(hits(cell, shown, c.cell, c.x, c.y), c.hit) << c.name;
    EXPECT_FALSE(hits(cell, nullptr, bigCell, 214, 305)) << "no group";

    // Both fields are 19 high and end 5 pixels before the cell's right edge. They start a little
    // above and left of the name: at (208, 354) for the name at (217, 358) in the big cell.
    EXPECT_EQ(cell.findTextEditFieldSubFrame(nullptr, bigCell), (Rectangle { 208, 354, 295, 373 }));
    EXPECT_EQ(cell.findTextEditFieldSubFrame(nullptr, smallCell), (Rectangle { 204, 329, 245, 348 }));
}

TEST_F(FolderCellsTest, TheColumnCellKeepsRoomForItsIconAndIsHitRightOfItsIndent)
{
    MBHieraFolderCell cell;
    ASSERT_NE(cell.font, nullptr);
    Rectangle row { 0, 44, 140, 66 };
    // room is what the name's width gives up beyond the 11 fixed pixels: a smart group leaves 139
    // - 11 - 28 = 100, a catalogue 128. It does not follow the number of images, as last imports
    // draw four and give up nothing.
    struct Case {
        const char* name;
        MediaGroupType kind;
        int subgroups;
        size_t images;
        int room;
    } cases[] = {
        { "group with sub-groups: an arrow", GROUP, 2, 2, 16 },
        { "group without", GROUP, 0, 0, 6 },
        { "smart group", SMARTGROUP, 0, 3, 28 },
        { "last imports", LASTIMPORTS, 0, 4, 0 },
        { "disk group", DISKGROUP, 0, 1, 28 },
        { "catalogue", LIBRARY, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingContext context;
        draw(context, cell, group(c.kind, "Trip", 0, c.subgroups), row);
        EXPECT_EQ(context.canvases.size(), c.images);
        ASSERT_EQ(context.texts.size(), 1u);
        EXPECT_EQ(context.texts[0].text, "Trip");
        EXPECT_EQ(context.texts[0].x, 15);
        EXPECT_EQ(context.texts[0].y, 49);
        EXPECT_EQ(context.texts[0].widthLimit, 139 - 11 - c.room);
    }
    MediaBrowserGroup* shown = group(GROUP, "Trip");
    // The square at 9 ends at x 10, where the rename field also starts; the one at 140 begins
    // where the row ends.
    EXPECT_FALSE(hits(cell, shown, row, 9, 50)) << "in the indent";
    EXPECT_TRUE(hits(cell, shown, row, 11, 50));
    EXPECT_TRUE(hits(cell, shown, row, 139, 65));
    EXPECT_FALSE(hits(cell, shown, row, 140, 50));
    EXPECT_EQ(cell.findTextEditFieldSubFrame(nullptr, row), (Rectangle { 10, 44, 140, 66 }));
}

// The messages a button sends, as its value at that moment.
class ValueLog : public MessageHandler {
public:
    void handle(Message* message) override
    {
        // The value is read while the message is being handled, because a later click can change
        // it. The cast is unchecked, so a log may be attached only to senders of ControlMessage.
        values.push_back(static_cast<ControlMessage*>(message)->control->doubleValue(0));
    }
    std::vector<double> values;
};

// The catalogue button stays down when clicked while down and reports again; the last-import
// button flips like any toggle.
TEST(SpecialFolderButtonTest, TheCatalogueButtonStaysDownAndReportsAgain)
{
    for (MediaGroupType kind : { LIBRARY, LASTIMPORTS }) {
        SCOPED_TRACE(kind == LIBRARY ? "catalogue" : "last imports");
        auto* button = new MBSpecialFolderButton(kind);
        button->retain();
        button->font = GetDefaultFont(DefaultFontSmall);
        ValueLog log;
        button->messageHandler = &log;
        button->setFrame({ 0, 0, 120, 22 });
        Event press;
        press.type = LeftMouseDown;
        press.localX = 10;
        press.localY = 10;
        button->leftMouseDown(press);
        EXPECT_TRUE(button->isDown());
        // The second press lifts the last-import button and leaves the catalogue button down, but
        // either way it must send a message, which makes two in the log.
        button->leftMouseDown(press);
        EXPECT_EQ(button->isDown(), kind == LIBRARY);
        EXPECT_EQ(log.values.size(), 2u);
        button->release();
    }
}

TEST(SpecialFolderButtonTest, ItsFaceNamesItsKindAndTheDownLastImportsAreOutlined)
{
    Rectangle face { 0, 0, 120, 22 };
    struct Case {
        MediaGroupType kind;
        bool down;
        const char* caption;
        size_t strokes;
    } cases[] = {
        { LIBRARY, false, "Catalog", 0 },
        { LIBRARY, true, "Catalog", 0 },
        { LASTIMPORTS, false, "Last Imports", 0 },
        { LASTIMPORTS, true, "Last Imports", 1 },
        { GROUP, false, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* button = new MBSpecialFolderButton(c.kind);
        button->retain();
        button->font = GetDefaultFont(DefaultFontSmall);
        button->setDown(c.down, false);
        RecordingContext context;
        button->drawContent(&context, face);
        ASSERT_EQ(context.texts.size(), 1u);
        // The kind without a caption still draws one text, an empty one, though no image.
        EXPECT_EQ(context.texts[0].text, c.caption);
        EXPECT_EQ(context.texts[0].x, 26);
        EXPECT_EQ(context.texts[0].y, 5);
        EXPECT_EQ(context.texts[0].color, c.down ? UISelectColor : UILightColor);
        // Fills and outlines are compared only when this returns false; texts and images are
        // checked either way.
        if (!UIDarkAndMiddleSameColors()) {
            ASSERT_EQ(context.fills.size(), 1u);
            bool highlighted = c.strokes == 1;
            // The outlined button's fill is one pixel smaller on each side, which leaves room for
            // the stroke along the face.
            EXPECT_EQ(context.fills[0].r, (highlighted ? Rectangle { 1, 1, 119, 21 } : face));
            ASSERT_EQ(context.strokes.size(), c.strokes);
            if (highlighted)
                EXPECT_EQ(context.strokes[0].r, face);
        }
        EXPECT_EQ(context.canvases.empty(), c.kind == GROUP);
        button->release();
    }
}

} // namespace
