/*
 * Checks the path bar and its folder variant: the boxes a path is split into, what one draw asks
 * of the canvas, and which object a click reports. showPath gives the bar a font, a handler and a
 * path of groups. zonesFor then asks for the boxes alone, while drawn runs a whole draw into a
 * recorder. The bar and the fixture both hold references to the path's objects, so TearDown
 * empties the path before it gives up its own.
 */
#include "ui/DrawCallRecorder.h"
#include "ui/UILanguageScope.h"

#include "core/Message.h"
#include "core/MessageHandler.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/FolderPathGroup.h"
#include "ui/MBFolderPathSelectorView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;
using test::DrawCallRecorder;

namespace {

// A catalogue group as the folder path bar sees it.
class Group : public Object, public FolderPathGroup {
public:
    Group(const char* name, int type)
        : m_name(name)
        , m_type(type)
    {
    }
    String asString() const override { return m_name; }
    int groupType() const override { return m_type; }

private:
    String m_name;
    int m_type;
};

// The senders of the click messages, by name.
class ChoiceLog : public MessageHandler {
public:
    void handle(Message* message) override
    {
        // The sender is the chosen object itself, so its name tells which box was hit.
        EXPECT_EQ(message->id(), PathSelectorView::pathChoiceMessageID);
        choices.push_back(message->sender()->asString().asCString());
    }
    std::vector<std::string> choices;
};

Event pressAt(double x, double y)
{
    Event event;
    event.type = LeftMouseDown;
    // Only the local point is set, so a hit test that used window coordinates would miss the
    // boxes.
    event.localX = x;
    event.localY = y;
    return event;
}

// The bar type is a parameter so that both bars run with the same helpers; extra takes up the
// difference in their box widths.
template<typename Bar>
class PathBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = new Bar;
        bar->retain();
        font = GetDefaultFont(DefaultFontSmall);
        ASSERT_NE(font, nullptr);
        arrowW = float(GetDefaultImage(SmallRightArrowShadowImage)->width());
        extra = float(bar->extraSpacePerComp());
    }
    void TearDown() override
    {
        std::vector<Object*> none;
        // An empty path makes the bar drop its references first. The loop below then gives back
        // the one that the fixture took for each object.
        bar->setPath(none);
        bar->release();
        for (Object* object : objects)
            object->release();
    }

    // Gives the bar its font and handler and the path of these groups, all of type 0 unless
    // told otherwise.
    void showPath(std::vector<const char*> names, std::vector<int> types = {})
    {
        {
            WriteLockHold hold(bar->pathLock());
            bar->font = font;
            bar->messageHandler = &log;
        }
        std::vector<Object*> path;
        for (size_t i = 0; i < names.size(); ++i) {
            // Groups beyond the end of types get type 0. Objects from an earlier call stay in the
            // list, so after a second showPath the indexes of the new groups no longer start at 0.
            auto* group = new Group(names[i], i < types.size() ? types[i] : 0);
            group->retain();
            objects.push_back(group);
            path.push_back(group);
        }
        bar->setPath(path);
    }

    std::vector<PathSelectorView::Zone> zonesFor(float width, float height = 20)
    {
        std::vector<PathSelectorView::Zone> zones;
        bar->findZoneList(zones, { 0, 0, width, height });
        return zones;
    }

    // The box a name gets when the row fits.
    float naturalWidth(const char* name)
    {
        // The text gets 30 pixels of room, but the sum is capped at 80. In the plain bar, where
        // extra is 0, a name of 25 pixels makes a box of 55 + 8 = 63, and names of 50 or more all
        // make 88.
        return extra + 8 + float(std::min(font->stringWidth(name) + 30, 80));
    }

    // What one draw of the bar at this size asks of the context.
    DrawCallRecorder& drawn(float width, float height = 20)
    {
        bar->setFrame({ 0, 0, width, height });
        // The recorder is shared and starts afresh with each draw, so whatever a test wants to
        // compare must be taken out before it draws again.
        recorder.calls.clear();
        bar->drawContent(&recorder, { 0, 0, width, height });
        return recorder;
    }

    Bar* bar { nullptr };
    Font* font { nullptr };
    float arrowW { 0 };
    float extra { 0 };
    ChoiceLog log;
    DrawCallRecorder recorder;
    std::vector<Object*> objects;
};

using PathSelectorViewTest = PathBarTest<PathSelectorView>;
using FolderPathBarTest = PathBarTest<MBFolderPathSelectorView>;

// Wider than 50 pixels, so its box reaches the cap in naturalWidth.
const char* const longName = "A name much wider than fifty pixels";

} // namespace

TEST_F(PathSelectorViewTest, NothingWithoutAFontOrAPath)
{
    // Here there is a font but no path; further down there is a path but no font. Either one
    // missing must leave no boxes, no drawing and no click messages.
    std::vector<Object*> none;
    bar->setPath(none);
    {
        WriteLockHold hold(bar->pathLock());
        bar->font = font;
        bar->messageHandler = &log;
    }
    EXPECT_TRUE(zonesFor(400).empty());
    EXPECT_TRUE(drawn(400).calls.empty());

    showPath({ "Root", "Child" });
    {
        WriteLockHold hold(bar->pathLock());
        bar->font = nullptr;
    }
    EXPECT_TRUE(zonesFor(400).empty());
    EXPECT_TRUE(drawn(400).calls.empty());
    bar->leftMouseDown(pressAt(10, 10));
    EXPECT_TRUE(log.choices.empty());
}

TEST_F(PathSelectorViewTest, BoxesInARowThatFits)
{
    showPath({ "Root", longName, "Leaf" });
    float rootW = naturalWidth("Root");
    float longW = naturalWidth(longName);
    EXPECT_EQ(longW, 88);
    // The row starts at 3, and each box moves it on by its width less 2 plus the arrow. The last
    // box counts an arrow too, although none is drawn for it.
    float end = 3 + (rootW - 2 + arrowW) + (longW - 2 + arrowW) + (naturalWidth("Leaf") - 2 + arrowW);

    // A row that ends exactly at the right edge still fits.
    auto zones = zonesFor(end, 20.7f);
    ASSERT_EQ(zones.size(), 3u);
    // The height of 20.7 is cut to whole pixels, so the boxes end at 20.
    EXPECT_EQ(zones[0].second, (Rectangle { 3, 0, 3 + rootW, 20 }));
    float second = 3 + rootW - 2 + arrowW;
    EXPECT_EQ(zones[1].second, (Rectangle { second, 0, second + 88, 20 }));
    EXPECT_EQ(zones[2].first, objects[2]);
}

TEST_F(PathSelectorViewTest, ARowTooWideSharesTheWidth)
{
    std::vector<const char*> names { "A", longName, longName, "Leaf" };
    showPath(names);
    float end = 3;
    for (const char* name : names)
        end += naturalWidth(name) - 2 + arrowW;
    // One pixel short: each box gets share - 2 pixels, or keeps a narrower width of its own.
    float width = end - 1;
    // Four boxes share the width less one pixel, rounded down. With a share of 70, a long name
    // gets 68 pixels and the next box starts 70 further on, while a box of 60 keeps its width and
    // moves the row on by 62. The gap is 2 pixels in both cases.
    int share = int((width - 1) / 4);
    auto zones = zonesFor(width);
    ASSERT_EQ(zones.size(), 4u);
    float x = 3;
    int keptWidths = 0;
    for (size_t i = 0; i < zones.size(); ++i) {
        int natural = int(naturalWidth(names[i]));
        bool shares = natural + 2 > share - 2;
        float w = shares ? float(share - 2) : float(natural);
        keptWidths += !shares;
        EXPECT_EQ(zones[i].second, (Rectangle { x, 0, x + w, 20 })) << i;
        EXPECT_EQ(zones[i].first, objects[i]);
        x += shares ? float(share) : w + 2;
    }
    // Proves that both rules were met: "A" and "Leaf" keep their widths and the two long names
    // share.
    EXPECT_EQ(keptWidths, 2);
}

TEST_F(PathSelectorViewTest, ALastBoxTooNarrowCollapsesToEllipsisAndLeaf)
{
    showPath({ "Root", longName, longName, longName, "Leaf" });
    // By the sharing rule five boxes would get int(119 / 5) - 2 = 21 pixels each, too few for the
    // last name, so only the ellipsis and the leaf remain.
    float width = 120;
    auto zones = zonesFor(width);
    ASSERT_EQ(zones.size(), 2u);
    float ellipsisRight = float(font->stringWidth("...") + 21) + arrowW;
    // The ellipsis zone carries no object, so a click on it has to look up the parent in the path.
    EXPECT_EQ(zones[0].first, nullptr);
    EXPECT_EQ(zones[0].second, (Rectangle { 3, 0, ellipsisRight, 20 }));
    EXPECT_EQ(zones[1].first, objects[4]);
    // The leaf starts 2 pixels after the ellipsis box, cut to a whole pixel. It is at most 70 wide
    // and stops at the right edge of the bar.
    float leafLeft = float(int(ellipsisRight - 3 + 5));
    EXPECT_EQ(zones[1].second, (Rectangle { leafLeft, 0, std::min(width, leafLeft + 70), 20 }));

    // The ellipsis stands for the parent; a gap or a point below the boxes sends nothing.
    bar->setFrame({ 10, 10, 10 + width, 30 });
    bar->leftMouseDown(pressAt(5, 10));
    bar->leftMouseDown(pressAt(leafLeft + 1, 10));
    bar->leftMouseDown(pressAt(ellipsisRight + 1, 10));
    bar->leftMouseDown(pressAt(5, 25));
    EXPECT_EQ(log.choices, (std::vector<std::string> { longName, "Leaf" }));

    drawn(width);
    auto texts = recorder.ofKind("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "...");
    EXPECT_EQ(texts[0].x, 3 + 4);
    // The box runs from 3 to ellipsisRight, and the text leaves 4 pixels free on either side.
    EXPECT_EQ(texts[0].widthLimit, int(ellipsisRight) - 3 - 8);
    // The ellipsis box carries the arrow, the last one none.
    EXPECT_EQ(recorder.ofKind("canvas").size(), 2u);
}

TEST_F(PathSelectorViewTest, ASingleComponentThatDoesNotFitKeepsOneBox)
{
    showPath({ longName });
    // Narrower than its natural box: it takes the width but for the margins.
    auto zones = zonesFor(85);
    ASSERT_EQ(zones.size(), 1u);
    // One box takes the whole share: int((85 - 1) / 1) - 2 = 82, less than its natural 88.
    EXPECT_EQ(zones[0].second, (Rectangle { 3, 0, 3 + 82, 20 }));
    // Too narrow even for that: it runs from 3 to the right edge.
    zones = zonesFor(20);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].first, objects[0]);
    EXPECT_EQ(zones[0].second, (Rectangle { 3, 0, 20, 20 }));
}

TEST_F(PathSelectorViewTest, ClicksReportTheBoxUnderThePointer)
{
    showPath({ "Root", "Child", "Leaf" });
    auto zones = zonesFor(600);
    bar->setFrame({ 50, 50, 650, 70 });
    for (const auto& zone : zones)
        bar->leftMouseDown(pressAt(zone.second.left, 0));
    // The right edge and the gap after it belong to no box.
    bar->leftMouseDown(pressAt(zones[0].second.right, 5));
    EXPECT_EQ(log.choices, (std::vector<std::string> { "Root", "Child", "Leaf" }));
    // The bar takes the press even at x = 0, left of the first box at 3, but reports no choice for
    // it.
    EXPECT_TRUE(bar->handleMouseEvent(pressAt(0, 0)));

    {
        WriteLockHold hold(bar->pathLock());
        bar->messageHandler = nullptr;
    }
    bar->leftMouseDown(pressAt(zones[0].second.left + 1, 5));
    // Still the three earlier choices: with no handler, a click on a box is dropped.
    EXPECT_EQ(log.choices.size(), 3u);
}

TEST_F(PathSelectorViewTest, NamesArrowsAndTheHighlightedLastBox)
{
    showPath({ longName, longName, "Leaf" });
    bar->highlightLast = true;
    drawn(600, 20);
    int fontHeight = font->height();

    // The look decides how boxes are painted: outlined when the dark and middle colours are equal,
    // filled otherwise.
    const char* boxOp = UIDarkAndMiddleSameColors() ? "strokeRoundBox" : "roundBox";
    auto boxes = recorder.ofKind(boxOp);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].corners, (std::vector<int> { 4, 4, 4, 4 }));

    auto texts = recorder.ofKind("text");
    ASSERT_EQ(texts.size(), 3u);
    // Boxes of 88 pixels leave 68 for a name before the arrow, 83 in the last box.
    EXPECT_EQ(texts[0].widthLimit, 68);
    EXPECT_EQ(texts[0].x, 3 + 4);
    EXPECT_EQ(texts[0].y, 20 - (fontHeight + 3));
    EXPECT_EQ(texts[0].clip, int(TextClipMode::Ellipsis));
    EXPECT_EQ(texts[0].colors[0], UILightColor);
    EXPECT_EQ(texts[2].text, "Leaf");
    EXPECT_EQ(texts[2].colors[0], UISelectColor);
    // With no arrow to leave room for, the last name may use its box less 5 pixels, where the
    // others give up 20.
    EXPECT_EQ(texts[2].widthLimit, int(boxes[2].box.right - boxes[2].box.left) - 5);

    // Each box but the last ends in the arrow and its shadow.
    auto images = recorder.ofKind("canvas");
    ASSERT_EQ(images.size(), 4u);
    Canvas* arrow = GetDefaultImage(SmallRightArrowImage);
    EXPECT_EQ(images[0].canvas, arrow);
    EXPECT_EQ(images[1].canvas, GetDefaultImage(SmallRightArrowShadowImage));
    // The arrow is placed from the right edge of the box and from the bottom of the bar, so it
    // stays put when the name changes.
    EXPECT_EQ(images[0].x, boxes[0].box.right - (arrow->width() + 6));
    EXPECT_EQ(images[0].y, 20 - (arrow->height() + 2));
    EXPECT_EQ(images[0].colors[0], UILightColor);
    EXPECT_EQ(images[1].colors[0], UIShadowColor);

    Color own { 1, 0.2f, 0.3f, 0.4f };
    bar->setColorRef(&own);
    // A colour of the bar's own takes the place of UILightColor for the names.
    EXPECT_EQ(drawn(600).ofKind("text")[0].colors[0], own);
}

TEST_F(PathSelectorViewTest, SettingAPathKeepsSharedObjectsAlive)
{
    showPath({ "Root", "Old" });
    Object* root = objects[0];
    Object* old = objects[1];
    // One reference is the fixture's and one the bar's.
    EXPECT_EQ(root->retainCount(), 2);
    auto* fresh = new Group("New", 0);
    fresh->retain();
    objects.push_back(fresh);
    std::vector<Object*> path { root, fresh };
    bar->setPath(path);
    // Root is in both paths and must come out with one bar reference, neither lost nor doubled,
    // while the object that left the path falls back to 1.
    EXPECT_EQ(root->retainCount(), 2);
    EXPECT_EQ(old->retainCount(), 1);
    EXPECT_EQ(fresh->retainCount(), 2);
    std::vector<Object*> held = bar->retainedPath();
    EXPECT_EQ(held, path);
    // retainedPath adds a reference to each object for its caller, who has to give it back.
    for (Object* object : held)
        object->release();
}

TEST_F(PathSelectorViewTest, OnlyTheFolderBarShowsTheCatalogueWord)
{
    test::UILanguageScope language;
    // The expected word depends on the interface language, so it is fixed first.
    language.use(orvel_English);
    showPath({ "Bibliothek", "Bibliothek" });
    EXPECT_EQ(drawn(600).ofKind("text")[0].text, "Bibliothek");
    bar->localizeRootName = true;
    auto texts = drawn(600).ofKind("text");
    EXPECT_EQ(texts[0].text, "Catalog");
    // Only the first component is translated; the same name further along stays as it is.
    EXPECT_EQ(texts[1].text, "Bibliothek");
}

// The folders panel's bar.

TEST_F(FolderPathBarTest, EachGroupKindHasItsIcon)
{
    using G = FolderPathGroup;
    showPath({ "Library", "Smart", "Imported", "Plain", "Folder", "Mine" },
        { G::CatalogueRoot, G::SmartGroup, G::LastImportSet, G::PlainGroup, G::DiskFolderGroup, G::CatalogueRoot });
    EXPECT_EQ(extra, 22);
    float height = 24;
    drawn(1200, height);

    auto texts = recorder.ofKind("text");
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, "Catalog");
    // The type alone picks the icon, but the catalogue word also needs the first place: this group
    // has the root's type and keeps its own name.
    EXPECT_EQ(texts[5].text, "Mine");
    auto boxes = recorder.ofKind(UIDarkAndMiddleSameColors() ? "strokeRoundBox" : "roundBox");
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(texts[0].x, boxes[0].box.left + 22 + 4);

    // The images of each box after its arrow, with their positions.
    std::vector<std::vector<int>> icons(6);
    std::vector<float> tops(6);
    for (const auto& call : recorder.ofKind("canvas")) {
        int id = CanvasToDefaultImageIndex(call.canvas);
        if (id == SmallRightArrowImage || id == SmallRightArrowShadowImage)
            continue;
        size_t box = 0;
        // Finds the last box that starts at or before the image, which is the box the image was
        // drawn in.
        while (box + 1 < boxes.size() && call.x >= boxes[box + 1].box.left)
            ++box;
        EXPECT_EQ(call.x, boxes[box].box.left + 8);
        icons[box].push_back(id);
        // An icon is drawn in several passes, and the top of the last one is kept.
        tops[box] = call.y;
    }
    const std::vector<int> groupIcon { 27, 28, 29, 30, 31, 32 };
    EXPECT_EQ(icons[0], (std::vector<int> { 24, 25, 26 }));
    EXPECT_EQ(icons[1], groupIcon);
    EXPECT_EQ(icons[2], groupIcon);
    EXPECT_EQ(icons[3], groupIcon);
    EXPECT_EQ(icons[4], (std::vector<int> { 92 }));
    EXPECT_EQ(icons[5], (std::vector<int> { 24, 25, 26 }));
    // Half the bar less half the image, cut to whole pixels: an image 16 high in a bar of 24
    // starts at 4. The root and disk folder icons sit one pixel lower than that.
    auto centredTop = [&](int id) { return float(int(height * 0.5 - GetDefaultImage(DefaultImage(id))->height() * 0.5)); };
    EXPECT_EQ(tops[0], centredTop(24) + 1);
    EXPECT_EQ(tops[3], centredTop(27));
    EXPECT_EQ(tops[4], centredTop(92) + 1);
}

TEST_F(FolderPathBarTest, TheHighlightedLastGroupLightsOnlyItsLitPasses)
{
    showPath({ "Root", "Current" });
    bar->highlightLast = true;
    drawn(600);
    // Icons start 8 pixels inside their box, so this x picks out the passes of the last group's
    // icon.
    float lastIconX = recorder.ofKind(UIDarkAndMiddleSameColors() ? "strokeRoundBox" : "roundBox")[1].box.left + 8;
    std::vector<Color> tints;
    for (const auto& call : recorder.ofKind("canvas")) {
        if (call.x == lastIconX)
            tints.push_back(call.colors[0]);
    }
    // The colours follow the order of the six passes: the second, third and fifth take the select
    // colour, while the shadow and the dark passes keep theirs.
    EXPECT_EQ(tints, (std::vector<Color> { UIShadowColor, UISelectColor, UISelectColor, UIDarkColor, UISelectColor,
                         UIDarkColor }));
}

TEST_F(FolderPathBarTest, TheEllipsisHasNoIconAndObjectsWithoutAKindArePlainGroups)
{
    {
        WriteLockHold hold(bar->pathLock());
        bar->font = font;
    }
    // A plain String is no FolderPathGroup and so has no kind to ask for. It gets the icon of a
    // plain group, and being the last box it has no arrow.
    auto* plain = new String("Anything");
    plain->retain();
    objects.push_back(plain);
    std::vector<Object*> path { plain };
    bar->setPath(path);
    std::vector<int> ids;
    for (const auto& call : drawn(600).ofKind("canvas"))
        ids.push_back(CanvasToDefaultImageIndex(call.canvas));
    EXPECT_EQ(ids, (std::vector<int> { 27, 28, 29, 30, 31, 32 }));

    showPath({ "Root", longName, longName, "Leaf" });
    ids.clear();
    for (const auto& call : drawn(130).ofKind("canvas"))
        ids.push_back(CanvasToDefaultImageIndex(call.canvas));
    // At 130 pixels the four groups collapse: the ellipsis adds only its arrow and shadow, then
    // the six passes of the leaf's icon follow.
    EXPECT_EQ(ids, (std::vector<int> { SmallRightArrowImage, SmallRightArrowShadowImage, 27, 28, 29, 30, 31, 32 }));
}
