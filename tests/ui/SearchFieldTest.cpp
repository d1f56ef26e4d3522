/*
 * Checks what a SearchField adds to a text field: the magnifier glyph, an options menu at the left
 * and an arrow button at the right. The field sits 200 by 20 pixels large in a root view, and the
 * expected frames of its parts are in the field's own coordinates. Both parts are made on the
 * first install call and reused by later ones.
 */
#include "DrawCallRecorder.h"
#include "TextFieldFixture.h"
#include "ViewTemplateText.h"

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "ui/Button.h"
#include "ui/PullDownMenu.h"
#include "ui/SearchField.h"

using namespace orvel;
using namespace orvel::test;

namespace {

class SearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
        field = new SearchField;
        {
            // The font is assigned under the control's write lock, which the inner block gives
            // back before the calls that follow.
            WriteLockHold hold(field->controlLock());
            field->font = &font;
        }
        field->setFrame({ 10, 10, 210, 30 });
        field->link(root);
    }

    void TearDown() override
    {
        // Removes the field, which the fixture does not release itself, before the root goes. The
        // font is a fixture member and outlives both.
        root->deleteAllSubViews();
        root->release();
    }

    MenuItem item(int id, const char* title) { return MenuItem(id, title, false, 0, 0, orvel_LanguageAny); }

    FixedWidthFont font;
    RootView* root { nullptr };
    SearchField* field { nullptr };
};

TEST_F(SearchFieldTest, ThePlainFieldDrawsTheGlyphAndKeepsItsTextClearOfIt)
{
    EXPECT_EQ(field->charToPix(0, nullptr), 20);
    field->setStringValue("abc", 0, false);
    DrawCallRecorder recorder;
    field->drawBackground(&recorder, { 0, 0, 200, 20 });
    std::vector<DrawCallRecorder::Call> glyphs = recorder.ofKind("canvas");
    ASSERT_EQ(glyphs.size(), 1u);
    Canvas* glyph = GetDefaultImage(ZoomImage);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyphs[0].canvas, glyph);
    EXPECT_EQ(glyphs[0].x, 5);
    // Centred in the 20 pixel height and cut to a whole pixel: a glyph 13 high would start at 3,
    // not 3.5.
    EXPECT_EQ(glyphs[0].y, float(int(10 - glyph->height() * 0.5f)));
    EXPECT_EQ(glyphs[0].width, float(glyph->width()));
}

TEST_F(SearchFieldTest, TheOptionsMenuIsMadeOnceAndGetsTheNewItems)
{
    PullDownMenu* menu = field->installPullDownMenu({ item(1, "Name"), item(2, "Keyword") });
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->superView(), field);
    EXPECT_EQ(menu->frame(), (Rectangle { 0, 0, 25, 20 }));
    EXPECT_EQ(menu->menuKind, PullDownMenuKindArrow);
    // The second call returns the same menu and replaces its items, so one item remains, not
    // three.
    EXPECT_EQ(field->installPullDownMenu({ item(3, "Date") }), menu);
    EXPECT_EQ(menu->numberOfItems(), 1);
    EXPECT_EQ(field->subViews().size(), 1u);
}

TEST_F(SearchFieldTest, TheArrowButtonIsMadeOnceAndFollowsTheRightEdge)
{
    Button* arrow = field->installNextArrow(42, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->tag(), 42);
    EXPECT_EQ(arrow->frame(), (Rectangle { 180, 1, 200, 20 }));
    EXPECT_EQ(field->insets[2], 20);

    arrow->setVisible(false);
    // A repeated call shows the hidden button again but ignores the new tag.
    EXPECT_EQ(field->installNextArrow(7, nullptr), arrow);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->tag(), 42) << "the first tag stays";

    // The field grows from 200 to 300 pixels, and the arrow moves along to 280 to 300, keeping its
    // width of 20.
    field->setFrame({ 10, 10, 310, 30 });
    Rectangle moved = arrow->frame();
    EXPECT_EQ(moved.left, 280);
    EXPECT_EQ(moved.right, 300);
}

TEST_F(SearchFieldTest, ASavedFieldWithAnArrowKeepsTheWiderRightInset)
{
    field->installNextArrow(1, nullptr);
    TextField* copy = roundTrip<TextField>(field, StreamModeBinary);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->insets[0], 20);
    EXPECT_EQ(copy->insets[2], 20);
    // The copy was not linked to the root view, so TearDown does not reach it and the test deletes
    // it.
    deleteObject(copy);
}

} // namespace
