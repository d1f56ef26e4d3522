#include "../render/GLTestSupport.h"
#include "PreviewCellFixture.h"
#include "browser/MBPreviewCell.h"

#include <algorithm>

using namespace orvel;
using namespace orvel::test;

namespace {

bool isRed(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) > 0xC0 && ((pixel >> 8) & 0xFF) < 0x40 && (pixel & 0xFF) < 0x40;
}

class ThumbnailCellPixelTest : public PreviewCellFixture { };

// A quarter-turned picture that fills only the top-left corner of its preview canvas lands
// undistorted, turned, at the top left of the picture area: the offsets of the cell and the
// renderer's transform agree.
TEST_F(ThumbnailCellPixelTest, AQuarterTurnedPictureLandsTurnedAtTheAreasTopLeft)
{
    ORVEL_REQUIRE_GL();
    constexpr int size = 300;
    MediaBrowserFile* item = newItem("turned.jpg", MediaTypeImage);
    item->orientation = TransformRotate90;
    // A red 40 x 20 picture in a transparent 64 x 64 canvas, the whole file.
    MediaPreview* record = newRecord(MediaTypeImage, 40, 20, 64, 64, 40, 20);
    uint32_t* pixels = record->canvas->lockPixels(false);
    std::fill_n(pixels, 64 * 64, 0u);
    for (int y = 0; y < 20; ++y)
        std::fill_n(pixels + y * 64, 40, 0xFFFF0000u);
    record->canvas->unlockPixels();
    giveMedia(item, record);

    MBPreviewCell cell { &controller, &keepers, nullptr };
    std::vector<uint32_t> shown = renderOffscreen(size, size, [&](RenderContext& rc) {
        cell.draw(&rc, nullptr, item, { 0, 0, float(size), float(size) }, 0, 0, false, { 0, 0, float(size), float(size) },
            { 0, 0, float(size), float(size) }, false, true, 0, false);
    });

    int left = size, top = size, right = -1, bottom = -1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!isRed(shown[size_t(y * size + x)]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Turned, the picture is 20 wide and 40 high, at the picture area's corner (10, 10).
    EXPECT_NEAR(left, 10, 1);
    EXPECT_NEAR(top, 10, 1);
    EXPECT_NEAR(right, 29, 1);
    EXPECT_NEAR(bottom, 49, 1);
}

} // namespace
