#pragma once

#include "ui/DrawCallRecorder.h"

namespace orvel::test {

// The recorder with the lines and outlines of separators and bars as well: gradient lines
// keep both colours, dotted lines their fade type in `transform`.
class ShapeDrawRecorder : public DrawCallRecorder {
public:
    void drawGradientLine(float x1, float y1, float x2, float y2, Color first, Color second) override
    {
        record("gradientLine", { x1, y1, x2, y2 }, { first, second });
    }
    void drawHGradientDotLine(float x1, float x2, float y, Color first, Color second, GradientDotLineType type) override
    {
        record("hDotLine", { x1, y, x2, y }, { first, second }).transform = type;
    }
    void drawVGradientDotLine(float y1, float y2, float x, Color first, Color second, GradientDotLineType type) override
    {
        record("vDotLine", { x, y1, x, y2 }, { first, second }).transform = type;
    }
    void strokeBox(Rectangle box, Color color) override { record("strokeBox", box, { color }); }

    std::vector<std::string> ops() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.op);
        return names;
    }
};

} // namespace orvel::test
