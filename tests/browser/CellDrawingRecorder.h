/*
 * Replaces five drawing calls of the render context with entries in lists, so tests can check what
 * was drawn without looking at pixels. Order is kept within a list but not between lists: a test
 * can find the first fill, not whether it came before a text.
 */
#pragma once

#include "core/String.h"
#include "render/RenderContext.h"

#include <string>
#include <vector>

namespace orvel::test {

// What a cell or a button asks of the context, by kind: boxes, gradients, images and texts
// with their places and colours.
class CellDrawingRecorder : public RenderContext {
public:
    struct Text {
        std::string text;
        float x, y;
        int widthLimit;
        Color color;
    };
    struct Box {
        Rectangle r;
        Color color;
    };
    void drawRoundBox(Rectangle r, Color color, BoxCornerStyle, BoxCornerStyle, BoxCornerStyle, BoxCornerStyle) override
    {
        fills.push_back({ r, color });
    }
    void strokeRoundBox(Rectangle r, Color color, BoxCornerStyle, BoxCornerStyle, BoxCornerStyle, BoxCornerStyle) override
    {
        strokes.push_back({ r, color });
    }
    void drawGradientRoundBox(Rectangle, Color topLeft, Color, Color, Color, BoxCornerStyle, BoxCornerStyle,
        BoxCornerStyle, BoxCornerStyle) override
    {
        // One corner's colour stands for the whole gradient.
        gradients.push_back(topLeft);
    }
    int drawText(const String& text, Font*, int width, float x, float y, float, Color color, TextAlignement,
        TextClipMode, TextWrap) override
    {
        texts.push_back({ text.asCString(), x, y, width, color });
        // Zero comes back whatever the text, so the calling code gets no measure from it.
        return 0;
    }
    void drawCanvas(Canvas*, float x, float y, float, float width, float height, Color, Color, SimpleRenderTransform,
        float, float, float, bool) override
    {
        // Position and size become edges: x 260 with width 20 is kept as left 260, right 280.
        canvases.push_back({ x, y, x + width, y + height });
    }
    size_t calls() const { return fills.size() + strokes.size() + gradients.size() + texts.size() + canvases.size(); }

    std::vector<Box> fills, strokes;
    std::vector<Color> gradients;
    std::vector<Text> texts;
    std::vector<Rectangle> canvases;
};

} // namespace orvel::test
