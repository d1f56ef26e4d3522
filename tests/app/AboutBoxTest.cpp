/*
 * Opens the about window under a test root view with chosen credits, logos and colours, then reads
 * its frames, captions and colours back. The fixture's show() hands its credits and version colour
 * to the window, so a test changes those members before calling it. The open window is reached
 * through the global currentAbout, which closing sets back to null. A view's frame is relative to
 * its super view, so captions are brought into the content's coordinates by frameIn() before they
 * are compared. Logos are retained by the helper that makes them and released by the test that
 * asked for them.
 */
#include "app/AboutBox.h"

#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/CanvasView.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace orvel;

namespace {

using Credits = std::vector<std::pair<String, String>>;

// GoogleTest builds a new fixture for each test, so credits added in one test are not seen by the
// next.
class AboutBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window's title is checked against this application name.
        setApplicationNames("Quillframe", "Tessaly");
        root = new RootView;
        // The fixture's own reference, given back in TearDown.
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
    }
    void TearDown() override
    {
        // A window left open by a test is closed while its root still exists. It also clears the
        // global, which would otherwise point at this window in the next test.
        if (currentAbout)
            currentAbout->close();
        root->release();
    }

    AboutBox* show(Canvas* logo = nullptr, Color* roleColor = nullptr, Color* textColor = nullptr)
    {
        // The credits start at 72, 306 in the content and the version at 404, 422, lower if the
        // credits reach past it. The result is read from currentAbout, not from new: with a window
        // already open, the global still names the first one.
        new AboutBox(root, logo, credits, 72, 306, "VERSION 1.2.1", 404, 422, roleColor, textColor, &versionColor);
        return currentAbout;
    }

    // Looks at direct sub views only, unlike captionsBelow(). The dynamic cast also accepts
    // classes derived from the one asked for.
    template<typename ViewClass>
    static std::vector<ViewClass*> subViewsOf(View* view)
    {
        std::vector<ViewClass*> found;
        // The list of sub views is walked under the structure lock. The pointers returned carry no
        // reference, so they are good only while the window stays open.
        ReadLockHold hold(View::structLock());
        for (View* sub : view->subViews()) {
            if (auto* typed = dynamic_cast<ViewClass*>(sub))
                found.push_back(typed);
        }
        return found;
    }

    // Every caption below the view, back to front, depth first.
    static std::vector<Caption*> captionsBelow(View* view)
    {
        std::vector<Caption*> found;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(View*)> walk = [&](View* at) {
            for (View* sub : at->subViews()) {
                if (auto* caption = dynamic_cast<Caption*>(sub))
                    found.push_back(caption);
                // Goes on below captions too, so a caption's place in the result is always before
                // those nested in it.
                walk(sub);
            }
        };
        // Taken once for the whole walk; the recursion itself does no locking.
        ReadLockHold hold(View::structLock());
        walk(view);
        return found;
    }

    size_t aboutWindows() { return subViewsOf<AboutBox>(root).size(); }

    RootView* root { nullptr };
    Credits credits { { "Design", "Ada" }, { "Thanks to everyone", "" }, { "Raw decoding", "LibRaw" } };
    // Four different components, so that two of them swapped would fail the comparison.
    Color versionColor { 1, 0.5f, 0.25f, 0.125f };
};

// A view's frame in the coordinates of a view above it.
Rectangle frameIn(View* view, View* above)
{
    // Adds the origin of each view in between, but not that of the view above itself. A frame at
    // 10, 20 inside a box at 72, 306 gives 82, 326.
    Rectangle r = view->frame();
    for (View* up = view->superView(); up && up != above; up = up->superView()) {
        Rectangle at = up->frame();
        r = { r.left + at.left, r.top + at.top, r.right + at.left, r.bottom + at.top };
    }
    return r;
}

// Every caption of the window that shows a text lies inside its content, none overlapping
// another.
void expectCaptionsInsideAndApart(AboutBox* about, std::vector<Caption*> captions)
{
    // A credit without a second text still makes a caption, which shows nothing and is not held to
    // the layout. The vector is a copy, so the caller's indices stay as they were.
    std::erase_if(captions, [](Caption* caption) { return caption->caption().isEmpty(); });
    // Captions count from the content's own corner, so only its width and height matter here, not
    // where it lies in the window.
    Rectangle content = about->contentView->frame();
    float width = content.right - content.left;
    float height = content.bottom - content.top;
    for (size_t i = 0; i < captions.size(); ++i) {
        Rectangle r = frameIn(captions[i], about->contentView);
        SCOPED_TRACE(captions[i]->caption().asCString());
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, width);
        EXPECT_LE(r.bottom, height);
        // The text needs no more room than its caption has.
        Rectangle text = captions[i]->shownTextBounds();
        EXPECT_LE(text.bottom - text.top, r.bottom - r.top);
        EXPECT_LE(text.right - text.left, r.right - r.left);
        // Comparing with the earlier captions only meets each pair once.
        for (size_t j = 0; j < i; ++j) {
            Rectangle other = frameIn(captions[j], about->contentView);
            // Edges that touch count as apart: a caption ending at 100 and another starting at 100
            // do not overlap.
            bool apart = r.left >= other.right || r.right <= other.left || r.top >= other.bottom || r.bottom <= other.top;
            EXPECT_TRUE(apart) << "overlaps " << captions[j]->caption().asCString();
        }
    }
}

// A logo of one colour.
Canvas* plainLogo(int width, int height, uint32_t pixel)
{
    auto* logo = new Canvas;
    // This reference passes to the caller, who releases it.
    logo->retain();
    logo->setSize(width, height);
    uint32_t* pixels = logo->lockPixels(false);
    std::fill(pixels, pixels + size_t(width) * size_t(height), pixel);
    logo->unlockPixels();
    return logo;
}

TEST_F(AboutBoxTest, WithoutALogoTheWindowKeepsItsWidthAndGrowsToHoldTheCredits)
{
    AboutBox* about = show();
    ASSERT_NE(about, nullptr);
    Rectangle frame = about->frame();
    EXPECT_EQ(frame.left, 60);
    EXPECT_EQ(frame.top, 60);
    // The right edge is exact, 60 + 380, while the bottom is left unchecked because it follows the
    // height of the credits.
    EXPECT_EQ(frame.right, 440);
    EXPECT_EQ(about->caption().asCString(), std::string("About Quillframe"));
    EXPECT_TRUE(subViewsOf<CanvasView>(about->contentView).empty());
    expectCaptionsInsideAndApart(about, captionsBelow(about->contentView));
}

TEST_F(AboutBoxTest, TheLogoSizesTheWindowAndItsColourRunsOnBelowIt)
{
    // Tall enough for every credit: the window is the logo's size.
    Canvas* tall = plainLogo(300, 600, 0xff102030);
    AboutBox* about = show(tall);
    // The frame adds 48 to the logo's width and 54 to its height: 60 + 300 + 48 = 408 and 60 + 600
    // + 54 = 714.
    EXPECT_EQ(about->frame(), (Rectangle { 60, 60, 408, 714 }));
    std::vector<CanvasView*> logos = subViewsOf<CanvasView>(about->contentView);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos[0]->frame(), (Rectangle { 0, 0, 300, 600 }));
    expectCaptionsInsideAndApart(about, captionsBelow(about->contentView));
    // Must close before the next show(), which would otherwise return this same window.
    about->close();
    tall->release();

    // The credits reach below a short logo: the window grows, and the logo's bottom colour
    // lies behind them.
    Canvas* shortLogo = plainLogo(300, 200, 0xff102030);
    about = show(shortLogo);
    Rectangle frame = about->frame();
    EXPECT_EQ(frame.right, 408);
    // 314 is where the window would end if it were only as tall as the logo.
    EXPECT_GT(frame.bottom, 60 + 200 + 54);
    expectCaptionsInsideAndApart(about, captionsBelow(about->contentView));
    std::vector<BoxView*> backgrounds;
    // Floating views can turn up among the boxes; they are not the background looked for.
    for (BoxView* box : subViewsOf<BoxView>(about->contentView)) {
        if (!dynamic_cast<FloatingView*>(box))
            backgrounds.push_back(box);
    }
    ASSERT_EQ(backgrounds.size(), 1u);
    Rectangle content = about->contentView->frame();
    // The box begins at the logo's lower edge, 200, and runs to the bottom of the content.
    EXPECT_EQ(backgrounds[0]->frame(), (Rectangle { 0, 200, 300, content.bottom - content.top }));
    // The pixel 0xff102030 read as alpha first: 255 gives 1, then 16, 32 and 48 parts of 255.
    EXPECT_EQ(backgrounds[0]->color(0), (Color { 1, 0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f }));
    shortLogo->release();
}

TEST_F(AboutBoxTest, CreditsStackInTwoColumnsThenTheVersion)
{
    credits.emplace_back("Libraries", "");
    credits.emplace_back("FFmpeg", "a licence text long enough to need more than one line in its column here");
    Color roleColor { 1, 0.1f, 0.2f, 0.3f };
    Canvas* logo = plainLogo(548, 900, 0xffffffff);
    AboutBox* about = show(logo, &roleColor);
    std::vector<Caption*> captions = captionsBelow(about->contentView);
    // Each credit gives two captions, its role at 2 * row and its text at 2 * row + 1. Five
    // credits fill 0 to 9, and the version comes last at 10.
    const char* texts[] = { "Design", "Ada", "Thanks to everyone", "", "Raw decoding", "LibRaw", "Libraries", "",
        "FFmpeg", "a licence text long enough to need more than one line in its column here", "VERSION 1.2.1" };
    // Has to stop the test on a difference, since the loop indexes the texts by the captions'
    // count.
    ASSERT_EQ(captions.size(), std::size(texts));
    for (size_t i = 0; i < captions.size(); ++i)
        EXPECT_EQ(captions[i]->caption().asCString(), std::string(texts[i])) << i;
    expectCaptionsInsideAndApart(about, captions);

    // Rows from the credits' origin down, each role and its text side by side.
    EXPECT_EQ(frameIn(captions[0], about->contentView).left, 72);
    EXPECT_EQ(frameIn(captions[0], about->contentView).top, 306);
    for (size_t row = 0; row + 1 < 5; ++row) {
        Rectangle role = frameIn(captions[2 * row], about->contentView);
        Rectangle next = frameIn(captions[2 * row + 2], about->contentView);
        EXPECT_EQ(frameIn(captions[2 * row + 1], about->contentView).top, role.top) << row;
        // The taller of the two captions decides where the next row may start.
        EXPECT_GE(next.top, std::max(role.bottom, frameIn(captions[2 * row + 1], about->contentView).bottom)) << row;
    }
    EXPECT_GT(frameIn(captions[1], about->contentView).left, frameIn(captions[0], about->contentView).right);
    Rectangle wrapped = frameIn(captions[9], about->contentView);
    EXPECT_GT(wrapped.bottom - wrapped.top, frameIn(captions[8], about->contentView).bottom - frameIn(captions[8], about->contentView).top);
    Rectangle version = frameIn(captions[10], about->contentView);
    EXPECT_EQ(version.left, 404);
    // The version keeps its 422 unless the last credit reaches below that, and then it moves down.
    EXPECT_GE(version.top, std::max(422.0f, wrapped.bottom));

    ReadLockHold hold(captions[0]->captionLock());
    // A null colorRef goes with a colour given by value; otherwise colorRef points at the
    // palette's entry.
    EXPECT_EQ(captions[0]->colorRef, nullptr);
    EXPECT_EQ(captions[0]->color, roleColor);
    // Texts without a colour of their own follow the palette.
    EXPECT_EQ(captions[1]->colorRef, &UITextFieldTextColor);
    EXPECT_EQ(captions[10]->colorRef, nullptr);
    EXPECT_EQ(captions[10]->color, versionColor);
    logo->release();
}

TEST_F(AboutBoxTest, InAParentTooShortTheCreditsScrollAndTheParentKeepsItsSize)
{
    root->setFrame({ 0, 0, 800, 600 });
    // With the fixture's three this makes 33 credits, too many for the space from 306 down in a
    // window that must end by 600.
    for (int i = 0; i < 30; ++i)
        credits.emplace_back(String(("Library " + std::to_string(i)).c_str()), String("its licence"));
    Canvas* logo = plainLogo(548, 448, 0xffffffff);
    AboutBox* about = show(logo);
    Rectangle frame = about->frame();
    EXPECT_LE(frame.bottom, 600);
    EXPECT_EQ(root->frame(), (Rectangle { 0, 0, 800, 600 }));
    std::vector<ScrollView*> scrollers = subViewsOf<ScrollView>(about->contentView);
    ASSERT_EQ(scrollers.size(), 1u);
    Rectangle shown = scrollers[0]->frame();
    EXPECT_EQ(shown.top, 306);
    // Every credit is in the scroller, taller than the part it shows; the version stays below it.
    std::vector<Caption*> credits = captionsBelow(scrollers[0]);
    // The local list hides the member of the same name; 33 credits make 66 captions.
    EXPECT_EQ(credits.size(), 2 * this->credits.size());
    EXPECT_GT(frameIn(credits.back(), scrollers[0]).bottom, shown.bottom - shown.top);
    // Only direct sub views are listed, so the captions inside the scroller do not appear here.
    std::vector<Caption*> direct = subViewsOf<Caption>(about->contentView);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0]->caption().asCString(), std::string("VERSION 1.2.1"));
    EXPECT_GE(direct[0]->frame().top, shown.bottom);
    EXPECT_LE(direct[0]->frame().bottom, about->contentView->frame().bottom - about->contentView->frame().top);
    logo->release();
}

TEST_F(AboutBoxTest, OneWindowAtATime)
{
    AboutBox* first = show();
    // The second call constructs again, yet the first window stays the current one and the only
    // one in the root.
    EXPECT_EQ(show(), first);
    EXPECT_EQ(aboutWindows(), 1u);

    first->close();
    EXPECT_EQ(currentAbout, nullptr);
    EXPECT_EQ(aboutWindows(), 0u);

    AboutBox* second = show();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(aboutWindows(), 1u);
}

TEST_F(AboutBoxTest, TheCloseButtonClosesIt)
{
    AboutBox* about = show();
    ASSERT_NE(about->closeButton, nullptr);
    // The message goes straight to the handler, without a mouse event. Kind and sender are the
    // same both times; with the button's value at 1 the window stays, at 0 it closes.
    ControlMessage otherValue(ControlValueChanged, about->closeButton);
    about->closeButton->setDoubleValue(1, 0, false);
    about->handle(&otherValue);
    EXPECT_EQ(currentAbout, about);

    about->closeButton->setDoubleValue(0, 0, false);
    ControlMessage click(ControlValueChanged, about->closeButton);
    about->handle(&click);
    // The window may be gone by now, so the global is read instead of the pointer.
    EXPECT_EQ(currentAbout, nullptr);
    EXPECT_EQ(aboutWindows(), 0u);
}

} // namespace
