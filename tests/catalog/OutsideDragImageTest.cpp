/*
 * These tests draw the image shown while objects are dragged out of the program and check it by
 * canvas size and by single pixels. The fixture puts previews into a media server, wraps the paths
 * in catalogue items and passes lists of them to generateOutsideDragCanvas. The caption cache has
 * to exist before a canvas with a label is drawn, so the fixture sets it up and clears it around
 * each test. The last test needs no server: it checks the conversion of a canvas into pasteboard
 * bytes.
 */
#include "media/MediaTestSupport.h"

#include "core/List.h"
#include "catalog/MediaBrowserFile.h"
#include "media/MediaPreview.h"
#include "catalog/OutsideDragImage.h"
#include "render/Canvas.h"
#include "render/CaptionCache.h"
#include "render/Palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace orvel;

namespace {

// A catalogue item whose id the test's media server handed out.
class ServedFile : public MediaBrowserFile {
public:
    ServedFile(const String& path, int id)
    {
        setURL(path, false);
        setURLID(id);
    }
};

uint32_t rgb(uint32_t pixel)
{
    return pixel & 0x00FFFFFF;
}

// Packs the channels as 0xRRGGBB with no alpha, so the result can be compared directly with what
// rgb() leaves of a pixel.
uint32_t rgbOf(const Color& color)
{
    return Color::channelToByte(color.red) << 16 | Color::channelToByte(color.green) << 8
        | Color::channelToByte(color.blue);
}

class OutsideDragImageTest : public ::testing::Test {
protected:
    void SetUp() override { InitCaptionToCanvasCache(); }
    void TearDown() override
    {
        CleanupCaptionToCanvasCache();
        servicesHandedToServer().clear();
    }

    // A file of the server whose preview is a canvas of one colour (or the given canvas).
    Object* file(const char* path, uint32_t colour, Canvas* picture = nullptr,
        SimpleRenderTransform orientation = TransformNone)
    {
        int id = server->urlToID(String(path), false);
        // Only the ".jpg" service is registered, so "/p/clip.mov" gets no media here. Its item is
        // still returned, with an id but no preview, which is how the 0 x 0 case in the size table
        // comes about.
        if (Media* media = server->getMedia(id, 0)) {
            if (!picture) {
                picture = new Canvas;
                picture->setSize(128, 128);
                // The colour is given alpha first, then red, green and blue as fractions of 255,
                // so 0xC00000 becomes 1, 192/255, 0, 0 and can be read back as the byte 0xC0.
                picture->clear({ 1, ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                    (colour & 0xFF) / 255.0f });
            }
            auto* preview = new MediaPreview;
            preview->setCanvas(picture);
            media->setPreview(preview);
            media->orientation = orientation;
            media->release();
        }
        return new ServedFile(String(path), id);
    }

    // The list comes back with one reference held for the caller, who must release it after the
    // canvas is drawn.
    static List* listOf(std::initializer_list<Object*> objects)
    {
        auto* list = new List;
        list->retain();
        for (Object* object : objects)
            list->add(object);
        return list;
    }

    // Pixels are words of the form 0xAARRGGBB, stored row by row. The point must lie inside the
    // canvas, since nothing here checks it.
    static uint32_t pixel(Canvas* canvas, int x, int y)
    {
        uint32_t* pixels = canvas->lockPixels(true);
        uint32_t value = pixels[y * canvas->width() + x];
        canvas->unlockPixels();
        return value;
    }

    // Must stay declared before the server: members are initialised in order of declaration, and
    // the server's initialiser takes this pointer.
    ExtensionService* images = new ExtensionService("ImageService", ".jpg", MediaTypeImage);
    MediaServerFixture server { { images } };
};

TEST_F(OutsideDragImageTest, TheFormAndSizeFollowTheObjects)
{
    struct Case {
        const char* name;
        std::vector<Object*> objects;
        int width, height;
    };
    std::vector<Object*> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(file(("/p/" + std::to_string(i) + ".jpg").c_str(), 0x102030));
    // A single file gives 140 x 150. Several files add 16 each way per box: three give 140 + 48 =
    // 188 by 150 + 48 = 198. Twelve give 300 x 310, which is 160 more, so the boxes stop at ten.
    const Case cases[] = {
        { "nothing", {}, 16, 16 },
        { "one object", { new String("label") }, 160, 16 },
        { "objects", { new String("a"), new String("b") }, 160, 16 },
        { "one file", { file("/p/one.jpg", 0x102030) }, 140, 150 },
        { "three files", { file("/p/a.jpg", 1), file("/p/b.jpg", 2), file("/p/c.jpg", 3) }, 188, 198 },
        { "twelve files: ten boxes", twelve, 300, 310 },
        { "a file without media", { file("/p/clip.mov", 0) }, 0, 0 },
    };
    for (const Case& c : cases) {
        auto* list = new List;
        list->retain();
        for (Object* object : c.objects)
            list->add(object);
        // A canvas comes back even for an empty list or a file without media, so its size is read
        // without a null check. The caller owns it and deletes it.
        Canvas* canvas = generateOutsideDragCanvas(list);
        EXPECT_EQ(canvas->width(), c.width) << c.name;
        EXPECT_EQ(canvas->height(), c.height) << c.name;
        delete canvas;
        list->release();
    }
}

TEST_F(OutsideDragImageTest, FilesStackFromTheFrontBoxAtTheBottomLeft)
{
    List* list = listOf({ file("/p/a.jpg", 0xC00000), file("/p/b.jpg", 0x00C000), file("/p/c.jpg", 0x0000C0) });
    Canvas* canvas = generateOutsideDragCanvas(list);
    ASSERT_EQ(canvas->width(), 188);

    // Previews at (16i + 5, 16(2 - i) + 5), opaque and then the whole image at 0.9.
    EXPECT_EQ(pixel(canvas, 50, 100), 0xE5C00000u) << "the front file";
    // The back preview starts at x = 37 and is 128 wide, so it reaches x = 164, while the middle
    // one ends at 148. At x = 160 only the back file's colour can show. Its alpha is 0.9 of 255,
    // cut to 229 or 0xE5, and the colour bytes are not scaled with it.
    EXPECT_EQ(pixel(canvas, 160, 100), 0xE50000C0u) << "the back file";
    EXPECT_EQ(rgb(pixel(canvas, 2, 100)), rgbOf(UIDarkColor)) << "the front box";
    EXPECT_EQ(rgb(pixel(canvas, 168, 100)), 0u) << "the back box is black";
    EXPECT_EQ(rgb(pixel(canvas, 155, 16)), 0x191919u) << "a middle box, with a square top-right corner";
    EXPECT_EQ(pixel(canvas, 187, 0) >> 24, 0u) << "the back box's top-right corner is rounded";

    // The label "3 files" lies below the front preview, in the very light colour.
    int height = canvas->height();
    bool light = false;
    // With a height of 198 these are rows 166 to 181, just under the front preview, whose last row
    // is 164. The front file is pure red, so a high blue byte cannot come from it.
    for (int y = height - 32; y < height - 16; ++y)
        for (int x = 5; x < 135; ++x)
            light = light || (pixel(canvas, x, y) & 0xFF) > 0xA0;
    EXPECT_TRUE(light);
    delete canvas;
    list->release();
}

TEST_F(OutsideDragImageTest, APreviewIsTurnedAsTheFileIsShownAndDrawnOpaque)
{
    struct Case {
        SimpleRenderTransform orientation;
        // The colours at the picture's (0, 0), (3, 0) and (0, 3).
        uint32_t topLeft, topRight, bottomLeft;
    };
    // 4 x 2, red on the left half and blue on the right, half transparent.
    const Case cases[] = {
        { TransformNone, 0xFF0000, 0x0000FF, 0 },
        { TransformRotate90, 0xFF0000, 0, 0x0000FF },
        { TransformRotate180, 0x0000FF, 0xFF0000, 0 },
        { TransformRotate90CC, 0x0000FF, 0, 0xFF0000 },
        { TransformFlipX, 0xFF0000, 0x0000FF, 0 },
    };
    for (const Case& c : cases) {
        auto* picture = new Canvas;
        picture->setSize(4, 2);
        uint32_t* pixels = picture->lockPixels(false);
        for (int i = 0; i < 8; ++i)
            pixels[i] = (i % 4) < 2 ? 0x80FF0000u : 0x800000FFu;
        picture->unlockPixels();
        // One server serves the whole loop, so each orientation gets a path of its own.
        std::string path = "/turned/" + std::to_string(int(c.orientation)) + ".jpg";
        List* list = listOf({ file(path.c_str(), 0, picture, c.orientation) });
        Canvas* canvas = generateOutsideDragCanvas(list);
        ASSERT_EQ(canvas->width(), 140);
        const std::pair<int, int> points[] = { { 0, 0 }, { 3, 0 }, { 0, 3 } };
        const uint32_t expected[] = { c.topLeft, c.topRight, c.bottomLeft };
        for (int p = 0; p < 3; ++p) {
            uint32_t value = pixel(canvas, 5 + points[p].first, 5 + points[p].second);
            if (expected[p] == 0) {
                EXPECT_EQ(rgb(value), rgbOf(UIDarkColor)) << int(c.orientation) << " point " << p;
                continue;
            }
            // The source alpha is 0x80, yet the result has the same 0xE5 as an opaque preview: the
            // picture is blended onto the opaque box first, and the 0.9 applies to the finished
            // image.
            EXPECT_EQ(value >> 24, 0xE5u) << int(c.orientation) << " point " << p;
            // Half over the dark box: the picture's channel dominates.
            uint32_t channel = expected[p] == 0xFF0000 ? (value >> 16) & 0xFF : value & 0xFF;
            EXPECT_GT(channel, 0x80u) << int(c.orientation) << " point " << p;
        }
        delete canvas;
        list->release();
    }
}

TEST_F(OutsideDragImageTest, LabelsLieOnATranslucentDarkStrip)
{
    List* list = listOf({ new String("some object") });
    Canvas* canvas = generateOutsideDragCanvas(list);
    // The label canvas is 160 x 16, so this is the middle of its bottom row, where the strip is
    // expected without any text over it.
    uint32_t strip = pixel(canvas, 80, 15);
    EXPECT_EQ(strip >> 24, 229u);
    EXPECT_EQ(rgb(strip), rgbOf(UIDarkColor));
    delete canvas;
    list->release();
}

TEST(SystemImageOfCanvas, BytesAreRedGreenBlueAlphaInPlaceAndAnEmptyCanvasIsTransparent)
{
    // A null canvas gives no image at all, unlike an empty canvas, which gives a 32 x 32 image of
    // zero bytes.
    EXPECT_FALSE(generateNSImageFromCanvas(nullptr));

    Canvas empty;
    std::optional<PasteboardImage> blank = generateNSImageFromCanvas(&empty);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->width, 32);
    EXPECT_EQ(blank->height, 32);
    EXPECT_EQ(blank->rgba, std::vector<uint8_t>(32 * 32 * 4, 0));

    Canvas canvas;
    canvas.setSize(2, 1);
    uint32_t* pixels = canvas.lockPixels(false);
    pixels[0] = 0xFF102030u;
    pixels[1] = 0x80FFFFFFu;
    canvas.unlockPixels();
    std::optional<PasteboardImage> image = generateNSImageFromCanvas(&canvas);
    ASSERT_TRUE(image);
    const std::vector<uint8_t> expected { 0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x80 };
    EXPECT_EQ(image->rgba, expected);
    uint8_t inCanvas[8];
    // The bytes are copied out rather than read as words, because the order in memory is what
    // counts. The conversion rewrites the canvas itself, so its pixels no longer read as
    // 0xAARRGGBB words afterwards.
    std::memcpy(inCanvas, canvas.lockPixels(true), 8);
    canvas.unlockPixels();
    EXPECT_EQ(std::vector<uint8_t>(inCanvas, inCanvas + 8), expected) << "the canvas keeps the new order";
}

} // namespace
