#pragma once

#include "core/Lock.h"
#include "render/BlendFunc.h"
#include "render/Color.h"
#include "ui/View.h"

namespace orvel {

class Canvas;

// Shows one canvas: logos, previews and pictures in panels and dialogs.
//
// The picture may be replaced by a worker while the render thread draws it: canvasLock()
// covers the canvas pointer and the blend factors, and drawing keeps the canvas retained.
class CanvasView : public View {
public:
    CanvasView();
    ~CanvasView() override;

    // Retains the new canvas and releases the old one; setting the same one again is fine.
    virtual void setCanvas(Canvas*);
    virtual void setBlendFunc(BlendFunc source, BlendFunc destination);

    void drawContent(RenderContext*, Rectangle r) override;

    // The canvas retained for the caller, or null.
    Canvas* canvas() const;
    Lock& canvasLock() const { return m_canvasLock; }

    // Plain fields, read at every draw.
    bool stretch { false };
    bool nearest { false };
    Color tintColor { 1, 1, 1, 1 };
    Color addColor { 0, 0, 0, 0 };
    // Palette colours that replace the two above when set.
    Color* tintColorRef { nullptr };
    Color* addColorRef { nullptr };

private:
    mutable Lock m_canvasLock;
    Canvas* m_canvas { nullptr };
    BlendFunc m_sourceBlend { BlendFunc::One };
    BlendFunc m_destinationBlend { BlendFunc::Zero };
};

} // namespace orvel
