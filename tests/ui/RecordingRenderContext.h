/*
 * Lets a test read a render pass as plain values instead of pixels. A per-view clip call
 * overwrites the current frame and clip, and a probe view's drawContent then hands itself back to
 * the context, which stores the draw together with them. Under another kind of context the probe
 * draws nothing and reports nothing.
 */
#pragma once

#include "render/RenderContext.h"
#include "ui/View.h"

#include <string>
#include <vector>

namespace orvel::test {

// A render context without OpenGL that records what a render pass asks of it: the clip set
// up for each view and the views drawn in it, in order.
class RecordingRenderContext : public RenderContext {
public:
    struct Draw {
        View* view;
        Rectangle absFrame;
        Rectangle clip;
        Rectangle local;
    };

    void prepareRenderContext(Rectangle) override { ++passes; }
    void prepareOrthoFor2DClip(Rectangle) override { }
    void prepareBackground2DClip(Rectangle area, float, float) override
    {
        backgroundClips.push_back(area);
        // The background belongs to no view, so the frame is emptied; a draw noted before the next
        // prepare2DClip would show this zero frame and not the previous view's.
        m_frame = {};
        m_clip = area;
    }
    void prepare2DClip(Rectangle frame, Rectangle clip, float) override
    {
        m_frame = frame;
        m_clip = clip;
    }
    void clear(int, Color color) override { clears.push_back(color); }
    void drawGradientBox(Rectangle box, Color, Color, Color, Color) override { gradientBoxes.push_back(box); }
    void drawLine(float, float, float, float, Color) override { ++lines; }
    int getVirtualScreenID() override { return virtualScreen; }

    void noteDraw(View* view, Rectangle local) { draws.push_back({ view, m_frame, m_clip, local }); }

    int countDraws(const View* view) const
    {
        int count = 0;
        for (const Draw& draw : draws)
            count += draw.view == view;
        return count;
    }

    // Leaves passes, virtualScreen and the last frame and clip as they are, so a screen number set
    // by a test outlives the reset.
    void reset()
    {
        draws.clear();
        backgroundClips.clear();
        clears.clear();
        gradientBoxes.clear();
        lines = 0;
    }

    int virtualScreen { 0 };
    int passes { 0 };
    int lines { 0 };
    std::vector<Draw> draws;
    std::vector<Rectangle> backgroundClips;
    std::vector<Color> clears;
    std::vector<Rectangle> gradientBoxes;

private:
    Rectangle m_frame {};
    Rectangle m_clip {};
};

// A view that tells the recording context when it draws.
class ProbeView : public View {
public:
    explicit ProbeView(Rectangle frame = { 0, 0, 128, 128 }) { setFrame(frame); }

    void drawContent(RenderContext* rc, Rectangle local) override
    {
        if (auto* recording = dynamic_cast<RecordingRenderContext*>(rc))
            recording->noteDraw(this, local);
    }
};

} // namespace orvel::test
