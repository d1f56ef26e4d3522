/*
 * Captures a rectangle of the virtual display through ImageMagick and finds where the pixels a
 * test accepts lie in it. The raw RGB bytes are kept as they came, and positions are relative to
 * the rectangle's top left corner, not the screen's.
 */
#include "e2e/support/ScreenPixels.h"

#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <sstream>

namespace e2e {

std::optional<std::pair<double, double>> ScreenPixels::centre(const std::function<bool(int, int, int)>& accepts) const
{
    double x = 0, y = 0;
    size_t count = 0;
    for (size_t at = 0; at + 2 < rgb.size(); at += 3) {
        if (accepts(uint8_t(rgb[at]), uint8_t(rgb[at + 1]), uint8_t(rgb[at + 2]))) {
            // Three bytes make a pixel: at width 10, byte 36 starts pixel 12, which is column 2 of
            // row 1.
            x += double((at / 3) % size_t(width));
            y += double((at / 3) / size_t(width));
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return std::pair { x / double(count), y / double(count) };
}

ScreenPixels screenPixels(const json& frame)
{
    std::string crop = std::to_string(frame["width"].get<int>()) + "x" + std::to_string(frame["height"].get<int>())
        + "+" + std::to_string(frame["x"].get<int>()) + "+" + std::to_string(frame["y"].get<int>());
    std::string ppm = fixtureToolOutput({ "import", "-display", VirtualDisplay::shared().name(), "-window", "root",
        "-crop", crop, "+repage", "-depth", "8", "ppm:-" });
    ScreenPixels pixels;
    std::istringstream header(ppm);
    std::string magic;
    int maximum = 0;
    header >> magic >> pixels.width >> pixels.height >> maximum;
    if (magic != "P6" || maximum != 255)
        throw ProgramFailure("import gave no 8-bit PPM");
    // One whitespace byte ends the header. Skipping exactly one keeps the first pixel bytes even
    // when they look like whitespace.
    pixels.rgb = ppm.substr(size_t(header.tellg()) + 1);
    return pixels;
}

} // namespace e2e
