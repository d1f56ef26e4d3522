#include "render/CanvasTestSupport.h"

#include "core/Data.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "resources/BuiltinImages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace orvel;
using orvel::test::pixelsOf;

namespace {

// The passes of a chain, first to last.
std::vector<Canvas*> passesOf(Canvas* image)
{
    std::vector<Canvas*> passes { image };
    while (Canvas* next = passes.back()->nextPassCanvas()) {
        next->release(); // the chain keeps it
        passes.push_back(next);
    }
    return passes;
}

std::string xmlTextOf(Canvas& canvas)
{
    Data data;
    data.mode = StreamModeXML;
    data.writeObject(&canvas);
    return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
}

// First in the file, so that these images are still unbuilt.
TEST(DefaultImageTest, ThreadsAskingAtOnceGetOneImage)
{
    constexpr int threadCount = 4;
    std::vector<Canvas*> seen(threadCount * 3);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&seen, t] {
            seen[size_t(t) * 3] = GetDefaultImage(SplashImage);
            seen[size_t(t) * 3 + 1] = GetDefaultImage(ZoomButtonImage);
            seen[size_t(t) * 3 + 2] = GetDefaultImage(PenImage);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < threadCount; ++t) {
        EXPECT_EQ(seen[size_t(t) * 3], seen[0]);
        EXPECT_EQ(seen[size_t(t) * 3 + 1], seen[1]);
        EXPECT_EQ(seen[size_t(t) * 3 + 2], seen[2]);
    }
    EXPECT_GT(seen[0]->width(), 100);
}

TEST(DefaultImageTest, EveryIdDecodesToItsCompiledData)
{
    for (int id = 0; id < defaultImageCount; ++id) {
        SCOPED_TRACE(testing::Message() << "image " << id);
        const BuiltinImageEntry& entry = builtinImageTable[id];
        std::vector<Canvas*> passes = passesOf(GetDefaultImage(DefaultImage(id)));
        if (entry.passCount == 0) {
            ASSERT_EQ(passes.size(), 1u);
            EXPECT_EQ(passes[0]->width(), 0);
            EXPECT_EQ(passes[0]->height(), 0);
            continue;
        }
        ASSERT_EQ(passes.size(), size_t(entry.passCount));
        for (size_t i = 0; i < passes.size(); ++i) {
            const BuiltinImagePass& pass = entry.passes[i];
            EXPECT_GT(passes[i]->width(), 0);
            EXPECT_GT(passes[i]->height(), 0);
            EXPECT_EQ(passes[i]->passColor, UIIndexToDefaultColorPtr(pass.tintPaletteIndex));
            if (pass.words) {
                std::vector<uint32_t> words(pass.words + 2, pass.words + pass.wordCount);
                EXPECT_EQ(passes[i]->width(), int32_t(pass.words[0]));
                EXPECT_EQ(passes[i]->height(), int32_t(pass.words[1]));
                EXPECT_EQ(pixelsOf(*passes[i]), words);
            }
        }
    }
}

TEST(DefaultImageTest, TableFormGivesBackTheCanvasItWasWrittenFrom)
{
    Canvas original;
    orvel::test::setPixels(original, 5, 3, orvel::test::numberedPixels(5, 3));
    Canvas decoded;
    initCanvasFromTable(&decoded, xmlTextOf(original).c_str());
    EXPECT_EQ(decoded.width(), 5);
    EXPECT_EQ(decoded.height(), 3);
    EXPECT_EQ(pixelsOf(decoded), pixelsOf(original));

    Canvas notACanvas;
    initCanvasFromTable(&notACanvas, "<?xml version=\"1.0\"?>\n<OrvelStruct version=\"1.0\">\n"
                                     "<integer>4</integer>\n</OrvelStruct>\n");
    EXPECT_EQ(notACanvas.width(), 0);
    initCanvasFromTable(&notACanvas, "damaged");
    EXPECT_EQ(notACanvas.width(), 0);
}

TEST(DefaultImageTest, ImagesAreSharedAndKnowTheirIds)
{
    Canvas* star = GetDefaultImage(StarImage);
    EXPECT_EQ(GetDefaultImage(StarImage), star);
    EXPECT_EQ(CanvasToDefaultImageIndex(star), int(StarImage));
    Canvas copy(star);
    EXPECT_EQ(CanvasToDefaultImageIndex(&copy), -1);
    EXPECT_EQ(CanvasToDefaultImageIndex(nullptr), -1);

    Canvas* none = GetDefaultImage(DefaultImage(15));
    EXPECT_EQ(none->width(), 0);
    EXPECT_EQ(GetDefaultImage(DefaultImage(15)), none);
    EXPECT_EQ(CanvasToDefaultImageIndex(none), 15);
    EXPECT_EQ(GetDefaultImage(DefaultImage(178)), nullptr);
    EXPECT_EQ(GetDefaultImage(DefaultImage(-1)), nullptr);
}

TEST(DefaultImageTest, SmartGroupChainsHaveCanvasesOfTheirOwn)
{
    std::vector<Canvas*> plain = passesOf(GetDefaultImage(SmartGroupIconImage));
    std::vector<Canvas*> selected = passesOf(GetDefaultImage(SmartGroupIconSelectedImage));
    Canvas* layer = GetDefaultImage(SmallSmartGroupIcon1Image);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_NE(plain[0], layer);
    EXPECT_NE(plain[0], selected[0]);
    EXPECT_EQ(pixelsOf(*plain[0]), pixelsOf(*layer));
    EXPECT_EQ(layer->passColor, nullptr);

    EXPECT_EQ(plain[0]->passColor, &UIShadowColor);
    EXPECT_EQ(plain[1]->passColor, &UILightColor);
    EXPECT_EQ(plain[2]->passColor, &UIDarkColor);
    EXPECT_EQ(selected[1]->passColor, &UISelectColor);

    std::vector<Canvas*> minimize = passesOf(GetDefaultImage(MinimizeButtonImage));
    ASSERT_EQ(minimize.size(), 2u);
    EXPECT_EQ(minimize[0]->passColor, &UILightColor);
    EXPECT_EQ(minimize[1]->passColor, &UIShadowColor);
}

TEST(DefaultImageTest, TintsFollowTheSchemeWithoutRebuilding)
{
    UISetCurrentSelectionColor(0);
    UISetInverse(false);
    Canvas* image = GetDefaultImage(SmartGroupIconSelectedImage);
    const Color* tint = passesOf(image)[1]->passColor;
    EXPECT_EQ(*tint, UIDefaultSelectColors(0));
    UISetInverse(true);
    EXPECT_EQ(GetDefaultImage(SmartGroupIconSelectedImage), image);
    EXPECT_EQ(*tint, (Color { 1, 0.9f, 0, 0.44258824f }));
    UISetInverse(false);
}

} // namespace
