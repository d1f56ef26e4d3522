/*
 * Draws the built-in theme's pictures from small formulas. A shape gives the grey and alpha of a
 * point in pixel coordinates, with y running downwards; one function samples a shape into a new
 * canvas, and another binds shape and size into a drawing that runs when called. A table from file
 * names to drawings is made on first use and read by both public methods: one lists its names, the
 * other runs the drawing asked for, so each request makes a new canvas.
 */
#include "webexport/GalleryTheme.h"

#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace orvel {

namespace {

// Grey level and alpha of one point, each 0..1; the picture is sampled 4 x 4 times per pixel.
struct Ink {
    float grey { 1 };
    float alpha { 0 };
};
using Shape = std::function<Ink(float x, float y)>;

Canvas* paint(int width, int height, const Shape& shape)
{
    auto* canvas = new Canvas;
    canvas->setSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float alpha = 0;
            float grey = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each
                    // direction, which softens edges.
                    Ink ink = shape(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    alpha += ink.alpha;
                    // Grey is weighted by alpha so that transparent samples do not tint an edge: 8
                    // of 16 samples with grey 0.8 and alpha 1 give alpha 0.5 and a level of still
                    // 0.8.
                    grey += ink.grey * ink.alpha;
                }
            }
            float level = alpha > 0 ? grey / alpha : 1;
            canvas->writeColor(x, y, Color { alpha / 16, level, level, level });
        }
    }
    return canvas;
}

Ink solid(bool inside, float alpha = 1, float grey = 1)
{
    return inside ? Ink { grey, alpha } : Ink { 1, 0 };
}

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
float segmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    float dx = bx - ax;
    float dy = by - ay;
    // The clamp keeps the nearest point on the segment, which gives strokes round ends. The two
    // ends must differ, or this divides by zero.
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// A chevron pointing right, in a square of `size`.
Shape chevron(float size)
{
    return [size](float x, float y) {
        float middle = size / 2;
        float d = std::min(segmentDistance(x, y, size * 0.35f, size * 0.2f, size * 0.68f, middle),
            segmentDistance(x, y, size * 0.68f, middle, size * 0.35f, size * 0.8f));
        // The distance is half the stroke: at size 16 it is 1.44, so the line is about 2.9 pixels
        // thick.
        return solid(d < size * 0.09f);
    };
}

Shape verticalRamp(float height, float from, float to)
{
    // White throughout; only the alpha runs from `from` at the top to `to` at the bottom. With
    // 0.14 to 0 over 300 rows, the middle has 0.07.
    return [=](float, float y) { return Ink { 1, from + (to - from) * (y / height) }; };
}

// A rounded corner of radius 8 whose centre lies at (cx, cy): filled or a ring of width 1.5.
Shape corner(float cx, float cy, bool filled)
{
    // The shapes outlive the call that makes them, so they capture by value.
    return [=](float x, float y) {
        float d = std::hypot(x - cx, y - cy);
        return solid(filled ? d <= 8 : (d <= 8 && d >= 6.5f));
    };
}

// The left edge of a tab: a slanted line from the bottom left to the top right.
Shape tabEdge(float alpha)
{
    return [alpha](float x, float y) { return solid(segmentDistance(x, y, 0, 32, 8, 0) < 0.8f, alpha); };
}

using Drawing = std::function<Canvas*()>;

Drawing sized(int width, int height, Shape shape)
{
    // Nothing is painted here, so filling the table makes no canvas.
    return [=] { return paint(width, height, shape); };
}

// A test picture: sky, sea and sun in grey and colour, with its number as bars.
Canvas* testImage(int number)
{
    auto* canvas = new Canvas;
    const int width = 548;
    const int height = 448;
    canvas->setSize(width, height);
    float hue = 0.2f * number;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sky = float(y) / height;
            Color colour { 1, 0.35f + 0.4f * sky, 0.5f + 0.3f * sky, 0.85f - hue * 0.3f };
            // The sea starts at row 278, as 448 * 0.62 is 277.76.
            if (y > height * 0.62f)
                colour = Color { 1, 0.1f, 0.3f + 0.2f * hue, 0.45f + 0.1f * std::sin(x * 0.05f) };
            // The sun moves right with the number: its centre is at x = 246.6 for 1 and 465.8 for
            // 3.
            float sun = std::hypot(x - width * (0.25f + 0.2f * number), y - height * 0.35f);
            if (sun < 48)
                colour = Color { 1, 1, 0.85f, 0.3f };
            // One bar per number, 30 pixels apart: for 2 they cover x = 21 to 39 and 50 to 69.
            if (y > 20 && y < 60 && x > 20 && x < 20 + number * 30 && (x - 20) % 30 < 20)
                colour = Color { 1, 1, 1, 1 };
            canvas->writeColor(x, y, colour);
        }
    }
    return canvas;
}

const std::map<std::string, Drawing>& drawings()
{
    static const std::map<std::string, Drawing> table = [] {
        std::map<std::string, Drawing> made;
        made["backgradient.png"] = sized(8, 300, verticalRamp(300, 0.14f, 0));
        made["topline.png"] = sized(8, 2, [](float, float y) { return Ink { 1, y < 1 ? 0.35f : 1.0f }; });
        made["backtab.png"] = sized(8, 30, verticalRamp(30, 0, 0.35f));
        made["backinfo.png"] = sized(8, 40, verticalRamp(40, 1, 0));
        made["dashedLine.png"] = sized(8, 1, [](float x, float) { return solid(x < 4); });
        // The edge at 1.5 falls inside the second pixel, where half the samples hit: its alpha is
        // 0.4 after a first pixel of 0.8.
        made["dashedMediaLine.png"] = sized(4, 1, [](float x, float) { return solid(x < 1.5f, 0.8f); });
        made["dashedMediaLineGradient.png"] = sized(64, 1, [](float x, float) { return Ink { 1, 1 - x / 64 }; });
        made["arrow.png"] = sized(16, 16, chevron(16));
        made["arrowWF.png"] = sized(12, 12, [](float x, float y) {
            // A small triangle pointing down.
            return solid(y > 3 && y < 9 && std::fabs(x - 6) < (9 - y) * 0.8f);
        });
        made["clipBox.png"] = sized(96, 80, [](float x, float y) {
            // The distance to the nearest side, so that one test draws all four edges of the
            // frame.
            float inset = std::min(std::min(x, 96 - x), std::min(y, 80 - y));
            return solid(inset < 1.5f, 0.9f);
        });
        made["groupIcon.png"] = sized(16, 16, [](float x, float y) {
            bool tab = y >= 3 && y < 5 && x >= 1 && x < 7;
            bool body = y >= 5 && y < 14 && x >= 1 && x < 15;
            return solid(tab || body, 1, body && y < 6 ? 0.8f : 1);
        });
        made["zoomin.png"] = sized(16, 16, [](float x, float y) {
            float d = std::hypot(x - 6.5f, y - 6.5f);
            bool ring = d < 5.5f && d > 4;
            bool handle = segmentDistance(x, y, 10.5f, 10.5f, 15, 15) < 1.4f;
            bool plus = (std::fabs(x - 6.5f) < 0.7f && std::fabs(y - 6.5f) < 2.5f)
                || (std::fabs(y - 6.5f) < 0.7f && std::fabs(x - 6.5f) < 2.5f);
            return solid(ring || handle || plus);
        });
        // Each corner's centre lies on the tile corner that faces the box's inside. The outlined
        // edges are 1.5 thick like the corner rings (8 less 6.5), so the pieces join without a
        // step.
        for (bool filled : { true, false }) {
            std::string suffix = filled ? "ClipBoxFilled.png" : "ClipBox.png";
            made["topLeft" + suffix] = sized(8, 8, corner(8, 8, filled));
            made["topRight" + suffix] = sized(8, 8, corner(0, 8, filled));
            made["bottomLeft" + suffix] = sized(8, 8, corner(8, 0, filled));
            made["bottomRight" + suffix] = sized(8, 8, corner(0, 0, filled));
            made["top" + suffix] = sized(8, 8, [filled](float, float y) { return solid(filled || y < 1.5f); });
            made["bottom" + suffix] = sized(8, 8, [filled](float, float y) { return solid(filled || y > 6.5f); });
        }
        made["tabTopShadow.png"] = sized(16, 30, verticalRamp(30, 0.3f, 0));
        made["topTabLine.png"] = sized(16, 30, [](float, float y) { return solid(y < 2); });
        // Tab pieces, 8 x 32 (32 wide for the bodies): shadow layers, lines and edges.
        Shape shadow = verticalRamp(32, 0, 0.3f);
        Shape bottomLine = [](float, float y) { return solid(y > 31, 0.6f); };
        Shape topLine = [](float, float y) { return solid(y < 1, 0.3f); };
        made["menucontent1.png"] = sized(32, 32, shadow);
        made["menucontent2.png"] = sized(32, 32, bottomLine);
        made["menucontent3.png"] = sized(32, 32, topLine);
        made["menucontentselected1.png"] = sized(32, 32, verticalRamp(32, 0.15f, 0));
        made["menucontentselected2.png"] = sized(32, 32, [](float, float y) { return solid(y < 2); });
        made["menufinish1.png"] = sized(8, 32, shadow);
        made["menufinish2.png"] = sized(8, 32, tabEdge(0.8f));
        made["menufinishselected1.png"] = sized(8, 32, tabEdge(1));
        made["menufinishselected2.png"] = sized(8, 32, verticalRamp(32, 0.15f, 0));
        made["menuleft1.png"] = sized(8, 32, shadow);
        made["menuleft2.png"] = sized(8, 32, tabEdge(0.8f));
        for (const char* selected : { "menuleftnextselected", "menuleftpreviousselected" }) {
            std::string base(selected);
            made[base + "1.png"] = sized(8, 32, tabEdge(1));
            made[base + "2.png"] = sized(8, 32, verticalRamp(32, 0.15f, 0));
            made[base + "3.png"] = sized(8, 32, topLine);
        }
        // The test images are in the table so that drawPicture finds them; pictureNames filters
        // them out by their prefix.
        for (int n = 1; n <= 3; ++n)
            made["imageTest-" + std::to_string(n) + ".png"] = [n] { return testImage(n); };
        return made;
    }();
    return table;
}

} // namespace

const std::vector<const char*>& GalleryTheme::pictureNames()
{
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        // The pointers refer to the table's own keys, which stay valid because the table is static
        // and const. The names come in the map's sorted order.
        for (const auto& [name, drawing] : drawings()) {
            if (name.rfind("imageTest-", 0) != 0)
                list.push_back(name.c_str());
        }
        return list;
    }();
    return names;
}

Canvas* GalleryTheme::drawPicture(const String& name)
{
    auto found = drawings().find(name.asCString());
    return found != drawings().end() ? found->second() : nullptr;
}

} // namespace orvel
