#pragma once

#include "core/Rectangle.h"
#include "render/BlendFunc.h"
#include "render/TextLayout.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvel {

class Canvas;
class String;

// A bitmap font: measures texts, cuts them to a width, breaks them into lines and draws them
// into canvases. Texts are UTF-16 strings measured character (code unit) by character. Every
// operation may run on any thread at once.
class Font {
public:
    // The character range [first, end) of each line of a laid-out text.
    using LineRanges = std::vector<std::pair<int, int>>;

    virtual ~Font();

    // One line with its top-left at (x, y); the glyphs are blended with the given factors.
    virtual void drawString(Canvas* target, int32_t x, int32_t y, const String& text, BlendFunc srcFactor,
        BlendFunc dstFactor, uint32_t channelMask) const = 0;
    // One line cut to the rectangle's width with an ellipsis, or the lines of the text wrapped
    // at that width, as many as the rectangle's height holds; nothing when it is lower than a
    // line.
    virtual void drawStringInRect(Canvas* target, Rectangle rect, const String& text, TextWrap wrap,
        TextAlignement alignement, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask) const = 0;
    // The text itself when it fits the width, else its longest prefix that fits with "..."
    // after it, or empty when not even the ellipsis fits.
    virtual String stringForWidth(const String& text, int32_t width) const = 0;
    // The size of the text at the origin: one line (limited to the width) or its lines wrapped
    // at the width, each line's range appended to `lines` when it is given.
    virtual Rectangle stringRect(const String& text, int32_t width, TextWrap wrap, LineRanges* lines) const = 0;
    virtual void stringWidthTable(const String& text, std::vector<int32_t>& widths) const = 0;
    // One more value than the text has characters: 0, then the width up to each character's end.
    virtual void stringCharOffsets(const String& text, std::vector<int32_t>& offsets) const = 0;
    virtual int32_t stringWidth(const String& text) const = 0;
    // The height of a line.
    virtual int32_t height() const = 0;
};

} // namespace orvel
