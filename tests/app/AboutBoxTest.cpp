#include "app/AboutBox.h"

#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/CanvasView.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orvel;

namespace {

using Credits = std::vector<std::pair<String, String>>;

class AboutBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        setApplicationNames("Quillframe", "Tessaly");
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
    }
    void TearDown() override
    {
        if (currentAbout)
            currentAbout->close();
        root->release();
    }

    AboutBox* show(Canvas* logo = nullptr, Color* roleColor = nullptr, Color* textColor = nullptr)
    {
        new AboutBox(root, logo, credits, 72, 306, "VERSION 1.2.1", 404, 422, roleColor, textColor, &versionColor);
        return currentAbout;
    }

    template<typename ViewClass>
    static std::vector<ViewClass*> subViewsOf(View* view)
    {
        std::vector<ViewClass*> found;
        ReadLockHold hold(View::structLock());
        for (View* sub : view->subViews()) {
            if (auto* typed = dynamic_cast<ViewClass*>(sub))
                found.push_back(typed);
        }
        return found;
    }

    size_t aboutWindows() { return subViewsOf<AboutBox>(root).size(); }

    RootView* root { nullptr };
    Credits credits { { "Design", "Ada" }, { "Thanks to everyone", "" }, { "Raw decoding", "LibRaw" } };
    Color versionColor { 1, 0.5f, 0.25f, 0.125f };
};

TEST_F(AboutBoxTest, WithoutALogoTheWindowHasItsFixedSize)
{
    AboutBox* about = show();
    ASSERT_NE(about, nullptr);
    Rectangle frame = about->frame();
    EXPECT_EQ(frame, (Rectangle { 60, 60, 440, 237 }));
    EXPECT_EQ(about->caption().asCString(), std::string("About Quillframe"));
    EXPECT_TRUE(subViewsOf<CanvasView>(about->contentView).empty());
}

TEST_F(AboutBoxTest, TheLogoSizesTheWindow)
{
    auto* logo = new Canvas;
    logo->retain();
    logo->setSize(300, 200);
    AboutBox* about = show(logo);
    EXPECT_EQ(about->frame(), (Rectangle { 60, 60, 408, 307 }));
    std::vector<CanvasView*> logos = subViewsOf<CanvasView>(about->contentView);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos[0]->frame(), (Rectangle { 0, 0, 300, 200 }));
    logo->release();
}

TEST_F(AboutBoxTest, CreditsAreLinesTenPixelsApartThenTheVersion)
{
    struct Line {
        const char* text;
        Rectangle frame;
    };
    const Line lines[] = {
        { "Design", { 72, 306, 372, 326 } },
        { "Ada", { 342, 306, 582, 326 } },
        // A role without text takes the whole line.
        { "Thanks to everyone", { 72, 316, 582, 336 } },
        { "", { 342, 316, 582, 336 } },
        { "Raw decoding", { 72, 326, 372, 346 } },
        { "LibRaw", { 342, 326, 582, 346 } },
        { "VERSION 1.2.1", { 404, 422, 624, 442 } },
    };
    Color roleColor { 1, 0.1f, 0.2f, 0.3f };
    AboutBox* about = show(nullptr, &roleColor);
    std::vector<Caption*> captions = subViewsOf<Caption>(about->contentView);
    ASSERT_EQ(captions.size(), std::size(lines));
    for (size_t i = 0; i < captions.size(); ++i) {
        SCOPED_TRACE(lines[i].text);
        EXPECT_EQ(captions[i]->caption().asCString(), std::string(lines[i].text));
        EXPECT_EQ(captions[i]->frame(), lines[i].frame);
    }
    ReadLockHold hold(captions[0]->captionLock());
    EXPECT_EQ(captions[0]->colorRef, nullptr);
    EXPECT_EQ(captions[0]->color, roleColor);
    // Texts without a colour of their own follow the palette.
    EXPECT_EQ(captions[1]->colorRef, &UITextFieldTextColor);
    EXPECT_EQ(captions[6]->colorRef, nullptr);
    EXPECT_EQ(captions[6]->color, versionColor);
}

TEST_F(AboutBoxTest, OneWindowAtATime)
{
    AboutBox* first = show();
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
    ControlMessage otherValue(ControlValueChanged, about->closeButton);
    about->closeButton->setDoubleValue(1, 0, false);
    about->handle(&otherValue);
    EXPECT_EQ(currentAbout, about);

    about->closeButton->setDoubleValue(0, 0, false);
    ControlMessage click(ControlValueChanged, about->closeButton);
    about->handle(&click);
    EXPECT_EQ(currentAbout, nullptr);
    EXPECT_EQ(aboutWindows(), 0u);
}

} // namespace
