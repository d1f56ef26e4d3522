/*
 * Runs the theme picture step of an export on a tiny template folder and compares the written
 * pixels with values worked out from the model's colours. SetUp draws the templates, fills the
 * model, points the run at its two folders and prepares the colours; each test then starts from
 * that state. The picture tests call generateImages and read the results back through the media
 * server.
 */
#include "WebExportTestSupport.h"

#include "core/Double.h"
#include "media/FreeImageTestSupport.h"
#include "render/Canvas.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

// Copies the pixels row by row, so index 6 of a 2x4 picture is the first pixel of its last row.
// The copy is made before unlocking, as the pointer belongs to the locked canvas. A picture that
// cannot be opened gives an empty vector.
std::vector<uint32_t> pixelsOf(MediaServer* server, const std::string& path)
{
    Canvas* canvas = server->createCanvasFromURL(String(path.c_str()));
    if (!canvas)
        return {};
    const uint32_t* pixels = canvas->lockPixels(true);
    std::vector<uint32_t> copy(pixels, pixels + size_t(canvas->width()) * size_t(canvas->height()));
    canvas->unlockPixels();
    canvas->release();
    return copy;
}

// Pixels are laid out as 0xAARRGGBB: shift 24 gives alpha, 16 red, 8 green and 0 blue.
uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

class HTMLThemeImagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        images.start();
        // The convert tool does not create folders, so this one must exist before the templates
        // are drawn.
        fs::create_directories(templates + "/images");
        fs::create_directories(gallery + "/images");
        // White opaque pictures, and an arrow whose columns differ so that a mirror shows.
        for (const char* name : { "backinfo.png", "dashedMediaLineGradient.png", "tabTopShadow.png" })
            ASSERT_TRUE(runTool({ "convert", "-size", "2x4", "xc:white", "PNG32:" + templates + "/images/" + name }));
        // The 1x4 vertical gradient turned by 90 degrees is 4 wide and 1 high, with a different
        // grey in each column.
        ASSERT_TRUE(runTool({ "convert", "-size", "1x4", "gradient:", "-rotate", "90", "PNG32:" + templates + "/images/arrow.png" }));

        // Text (1, 0.5, 0) on the border colour (0, 0, 1), no solid look.
        f.model->setObject("mainTextColor_r", new Double(1.0));
        f.model->setObject("mainTextColor_g", new Double(0.5));
        f.model->setObject("mainTextColor_b", new Double(0.0));
        // Red and green of the border are not set and count as 0, which the pure blue gradient
        // line below relies on.
        f.model->setObject("pageBorderColor_b", new Double(1.0));
        auto* look = new Dictionary;
        look->setObject("index", new Integer(1));
        f.model->setObject("solidColor", look);
        run = f.run({});
        run->templateFolder = (f.home / "templates").c_str();
        run->galleryFolder = (f.home / "gallery").c_str();
        // Comes after the model's colours are set, since the mixed and background colours are
        // worked out from them.
        run->prepareColors();
    }
    void TearDown() override { run->release(); }

    std::string target(const char* name) const { return gallery + "/images/" + name; }

    FreeImageServerFixture images;
    WebExportFixture f;
    // Both paths are built from f.home, so f has to stay declared above them: members are
    // initialised in declaration order.
    std::string templates = f.home / "templates";
    std::string gallery = f.home / "gallery";
    HTMLExportThread* run { nullptr };
};

} // namespace

TEST_F(HTMLThemeImagesTest, ColoursWithoutTheSolidLook)
{
    EXPECT_FALSE(run->solidLook);
    EXPECT_EQ(run->pageBackgroundColor, run->pageBorderColor);
    // Alpha comes first in Color. The rest is the mean of text (1, 0.5, 0) and border (0, 0, 1),
    // which is (0.5, 0.25, 0.5).
    EXPECT_EQ(run->mixedTextColor, (Color { 1.0f, 0.5f, 0.25f, 0.5f }));
    EXPECT_EQ(run->highlightTextColor, (Color { 1.0f, 1.0f, 1.0f, 1.0f }));
}

TEST_F(HTMLThemeImagesTest, RecolouredPicturesHaveTheExpectedPixels)
{
    // False does not mean that nothing was written: the model has no logo here, and the pictures
    // checked below exist all the same.
    EXPECT_FALSE(run->generateImages());
    MediaServer* server = images.server();

    // Light text (no dark text): white at alpha 0.2, flipped, with the soft light colour on
    // top and the text colour at the bottom of the first column.
    std::vector<uint32_t> bottom = pixelsOf(server, target("backbottom.png"));
    ASSERT_EQ(bottom.size(), 8u);
    // The mixed text colour at alpha 0.4: 0.4 x 255 is 0x66, and 0.5 and 0.25 are cut down to 0x7F
    // and 0x3F. Alpha 0.2 gives the 0x33 of the plain white pixels.
    EXPECT_EQ(bottom[0], 0x667F3F7Fu);
    EXPECT_EQ(bottom[6], 0xFFFF7F00u);
    EXPECT_EQ(bottom[1], 0x33FFFFFFu);
    std::vector<uint32_t> info = pixelsOf(server, target("backinfo.png"));
    ASSERT_EQ(info.size(), 8u);
    // The soft light pixel is at the bottom of the first column here, while the flipped
    // backbottom.png has it at the top.
    EXPECT_EQ(info[6], 0x667F3F7Fu);
    EXPECT_EQ(info[0], 0x33FFFFFFu);

    std::vector<uint32_t> next = pixelsOf(server, target("arrowNext.png"));
    std::vector<uint32_t> previous = pixelsOf(server, target("arrowPrevious.png"));
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(next.rbegin(), next.rend()), previous);
    // A picture of one colour would pass the mirror check above without being mirrored, so the two
    // ends must differ.
    EXPECT_NE(next.front(), next.back());
    for (uint32_t pixel : next)
        EXPECT_EQ(channel(pixel, 0), 0u); // blue of the text colour is 0

    // Gradient lines take the page colour, blue.
    EXPECT_EQ(pixelsOf(server, target("gradientLineRight.png")).front(), 0xFF0000FFu);

    // The shadow (black at alpha 0.5) composed over the page colour; the missing second layer is left out.
    std::vector<uint32_t> tab = pixelsOf(server, target("tabTopSelected.png"));
    ASSERT_EQ(tab.size(), 8u);
    // Alpha blends like the colours: 0.5 x 0.5 + 1 x 0.5.
    EXPECT_NEAR(double(channel(tab[0], 24)), 191.0, 1.0);
    EXPECT_EQ(channel(tab[0], 16), 0u);
    // Blue is 0 x 0.5 from the shadow plus 1 x 0.5 from the page, 127.5 of 255; the tolerance
    // allows rounding either way.
    EXPECT_NEAR(double(channel(tab[0], 0)), 128.0, 1.0);

    // Sources the template lacks write nothing.
    EXPECT_FALSE(fs::exists(target("clipBox.png")));
    EXPECT_FALSE(fs::exists(target("menucontent.png")));
    EXPECT_FALSE(fs::exists(target("logo.png")));
    EXPECT_EQ(run->logoWidth, 0);
}

TEST_F(HTMLThemeImagesTest, LogoAndAMissingGradientLine)
{
    std::string logo = f.home / "logo.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "5x3", "xc:red", "PNG32:" + logo }));
    f.model->setObject("logoFilePath", new String(logo.c_str()));
    // One lost source must not stop the others, which the check for backbottom.png below confirms.
    fs::remove(templates + "/images/dashedMediaLineGradient.png");

    EXPECT_TRUE(run->generateImages());
    EXPECT_EQ(run->logoWidth, 5);
    EXPECT_EQ(run->logoHeight, 3);
    EXPECT_EQ(pixelsOf(images.server(), target("logo.png")).front(), 0xFFFF0000u);
    std::vector<uint32_t> transparent = pixelsOf(images.server(), target("logoBackTransparent.png"));
    // The transparent picture takes the logo's size, 5 x 3 = 15 pixels.
    ASSERT_EQ(transparent.size(), 15u);
    EXPECT_EQ(transparent.front(), 0u);
    EXPECT_TRUE(fs::exists(target("backbottom.png")));

    f.model->setObject("logoFilePath", new String((f.home / "gone.png").c_str()));
    run->generateImages();
    // The first run left the width at 5, so 0 shows that a logo file that is gone resets it when
    // the same run generates again.
    EXPECT_EQ(run->logoWidth, 0);
}
