/*
 * Logs gradient lines and top highlights in the same ordered list as the base recorder's calls,
 * which ops() reduces to operation names for comparing a whole sequence at once.
 */
#pragma once

#include "ui/DrawCallRecorder.h"

namespace orvel::test {

// The recorder with the two calls that only boxes and panels make.
class BoxRecorder : public DrawCallRecorder {
public:
    void drawGradientLine(float x1, float y1, float x2, float y2, Color first, Color second) override
    {
        // A line is stored as a box: start point as left and top, end point as right and bottom.
        record("gradientLine", { x1, y1, x2, y2 }, { first, second });
    }
    void strokeRoundTopBoxWithDownGradient(Rectangle box, Color color, BoxCornerStyle tl, BoxCornerStyle tr,
        BoxCornerStyle br, BoxCornerStyle bl) override
    {
        record("topHighlight", box, { color }, { tl, tr, br, bl });
    }

    std::vector<std::string> ops() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.op);
        return names;
    }
};

} // namespace orvel::test
