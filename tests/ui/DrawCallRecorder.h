/*
 * Stands in for a real render context and turns drawing calls into plain records that a test can
 * search and compare. The drawing overrides go through record, which appends a Call to calls and
 * hands it back so that further arguments can be filled in. Blend changes go to a list of their
 * own, so their order relative to the drawing calls is not kept. A test reads calls directly or
 * asks ofKind for one sort of call, and clears calls itself between two drawings.
 */
#pragma once

#include "core/String.h"
#include "render/RenderContext.h"

#include <string>
#include <vector>

namespace orvel::test {

// A render context without OpenGL that keeps every drawing call a control makes, with its
// arguments, so that tests can compare them with the numbers of the look.
class DrawCallRecorder : public RenderContext {
public:
    // One record serves every sort of call. Fields that a call has no argument for keep their
    // defaults, so op must be checked before a zero or an empty list is taken as a drawn value.
    struct Call {
        std::string op;
        Rectangle box {};
        std::vector<Color> colors;
        std::vector<int> corners;
        Canvas* canvas { nullptr };
        float x { 0 }, y { 0 }, width { 0 }, height { 0 };
        int transform { 0 };
        String text;
        int widthLimit { 0 };
        int alignement { 0 };
        int clip { 0 };
    };

    void setBlend(BlendFunc source, BlendFunc destination) override
    {
        blends.push_back({ int(source), int(destination) });
    }
    void drawLine(float x1, float y1, float x2, float y2, Color color) override
    {
        // The end points are stored in the box as left, top, right, bottom, not sorted: a line
        // from 50, 10 to 20, 10 gives a box with left 50 and right 20.
        record("line", { x1, y1, x2, y2 }, { color });
    }
    void drawGradientLine(float x1, float y1, float x2, float y2, Color first, Color second) override
    {
        record("gradientLine", { x1, y1, x2, y2 }, { first, second });
    }
    void fillBox(Rectangle box, Color color) override { record("fillBox", box, { color }); }
    void drawRoundBox(Rectangle box, Color color, BoxCornerStyle tl, BoxCornerStyle tr, BoxCornerStyle br,
        BoxCornerStyle bl) override
    {
        // Corners are listed clockwise from the top left, in the same order as the four colors of
        // the gradient calls.
        record("roundBox", box, { color }, { tl, tr, br, bl });
    }
    void strokeRoundBox(Rectangle box, Color color, BoxCornerStyle tl, BoxCornerStyle tr, BoxCornerStyle br,
        BoxCornerStyle bl) override
    {
        record("strokeRoundBox", box, { color }, { tl, tr, br, bl });
    }
    void drawGradientBox(Rectangle box, Color tl, Color tr, Color br, Color bl) override
    {
        record("gradientBox", box, { tl, tr, br, bl });
    }
    void drawGradientRoundBox(Rectangle box, Color ctl, Color ctr, Color cbr, Color cbl, BoxCornerStyle tl,
        BoxCornerStyle tr, BoxCornerStyle br, BoxCornerStyle bl) override
    {
        record("gradientRoundBox", box, { ctl, ctr, cbr, cbl }, { tl, tr, br, bl });
    }
    void drawCanvas(Canvas* canvas, float x, float y, float, float width, float height, Color tint, Color add,
        SimpleRenderTransform transform, float, float, float, bool) override
    {
        Call& call = record("canvas", {}, { tint, add });
        call.canvas = canvas;
        call.x = x;
        call.y = y;
        call.width = width;
        call.height = height;
        call.transform = transform;
    }
    void drawCanvas(Canvas* canvas, float x, float y, float, float width, float height, const Color* tints,
        const Color* adds, SimpleRenderTransform transform, float, float, float, bool) override
    {
        // Four tints are read, so the array must hold at least four; of adds just the first is
        // kept.
        Call& call = record("cornerCanvas", {}, { tints[0], tints[1], tints[2], tints[3], adds[0] });
        call.canvas = canvas;
        call.x = x;
        call.y = y;
        call.width = width;
        call.height = height;
        call.transform = transform;
    }
    int drawText(const String& text, Font*, int width, float x, float y, float, Color color,
        TextAlignement alignement, TextClipMode clip, TextWrap) override
    {
        Call& call = record("text", {}, { color });
        call.text = text;
        call.x = x;
        call.y = y;
        call.widthLimit = width;
        call.alignement = int(alignement);
        call.clip = int(clip);
        return 0;
    }

    Call& record(const char* op, Rectangle box, std::vector<Color> colors, std::vector<int> corners = {})
    {
        // The reference points into the vector and is good until the next record, which may move
        // the elements. Callers fill in their fields at once.
        Call& call = calls.emplace_back();
        call.op = op;
        call.box = box;
        call.colors = std::move(colors);
        call.corners = std::move(corners);
        return call;
    }

    std::vector<Call> ofKind(const std::string& op) const
    {
        // The matches are copied in drawing order, so the result stays usable after calls is
        // cleared.
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (call.op == op)
                found.push_back(call);
        }
        return found;
    }

    struct Blend {
        int source;
        int destination;
    };
    std::vector<Call> calls;
    std::vector<Blend> blends;
};

} // namespace orvel::test
