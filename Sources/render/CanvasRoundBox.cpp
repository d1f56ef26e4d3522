#include "render/Canvas.h"
#include "render/DefaultImage.h"

#include <array>
#include <memory>
#include <utility>

namespace orvel {

namespace {

// The built-in corner mask of a style (white shapes with alpha, drawn for the top-left
// corner), or null for a square corner.
Canvas* cornerMask(BoxCornerStyle style)
{
    switch (style) {
    case CornerSoft:
        return GetDefaultImage(RoundCornerSoftImage);
    case CornerMiddle:
        return GetDefaultImage(RoundCornerMiddleImage);
    case CornerLessHard:
        return GetDefaultImage(RoundCornerLessHardImage);
    case CornerHard:
        return GetDefaultImage(RoundCornerHardImage);
    case CornerSquare:
        break;
    }
    return nullptr;
}

// How a corner's mask is turned for its place.
enum class Turn { None, Clockwise, Half, CounterClockwise };

// A corner's own copy of its mask, turned for its place and tinted; null for a square corner.
std::unique_ptr<Canvas> makeCorner(BoxCornerStyle style, Turn turn, Color color)
{
    Canvas* mask = cornerMask(style);
    if (!mask)
        return nullptr;
    auto corner = std::make_unique<Canvas>(mask);
    auto turnOnce = [&corner](bool clockwise) {
        auto turned = std::make_unique<Canvas>();
        if (clockwise)
            turned->produce90Rotated(corner.get());
        else
            turned->produce90CCRotated(corner.get());
        corner = std::move(turned);
    };
    if (turn == Turn::Clockwise || turn == Turn::Half)
        turnOnce(true);
    if (turn == Turn::Half)
        turnOnce(true);
    if (turn == Turn::CounterClockwise)
        turnOnce(false);
    corner->modulate(color);
    return corner;
}

} // namespace

void Canvas::drawRoundBox(Rectangle rect, Color color, BoxCornerStyle topLeft, BoxCornerStyle topRight,
    BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft)
{
    if (topLeft == CornerSquare && topRight == CornerSquare && bottomRight == CornerSquare
        && bottomLeft == CornerSquare) {
        drawRect(rect, color);
        return;
    }

    // Made before this canvas is locked: turning a corner resizes the corner's canvas.
    std::array<std::unique_ptr<Canvas>, 4> corners {
        makeCorner(topLeft, Turn::None, color),
        makeCorner(topRight, Turn::Clockwise, color),
        makeCorner(bottomRight, Turn::Half, color),
        makeCorner(bottomLeft, Turn::CounterClockwise, color),
    };
    int32_t size = 13;
    for (const auto& corner : corners) {
        if (corner) {
            size = corner->width();
            break;
        }
    }

    auto left = int32_t(rect.left), top = int32_t(rect.top);
    int32_t right = int32_t(rect.right) - size, bottom = int32_t(rect.bottom) - size;
    auto band = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        drawRect(Rectangle { float(l), float(t), float(r), float(b) }, color);
    };

    lockPixels(false);
    band(left + size, top, right, top + size);
    band(right, top + size, right + size, bottom);
    band(left + size, bottom, right, bottom + size);
    band(left, top + size, left + size, bottom);
    drawRect(Rectangle { rect.left + size, rect.top + size, rect.right - size, rect.bottom - size }, color);

    const std::array<std::pair<int32_t, int32_t>, 4> places { { { left, top }, { right, top }, { right, bottom },
        { left, bottom } } };
    for (size_t i = 0; i < corners.size(); ++i) {
        auto [x, y] = places[i];
        // Copied, not composited: outside its rounded shape the corner leaves the box transparent.
        if (corners[i])
            drawFull(corners[i].get(), x, y, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        else
            band(x, y, x + size, y + size);
    }
    unlockPixels();
}

} // namespace orvel
