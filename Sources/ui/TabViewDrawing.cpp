/*
 * Paints the background of a tab view in the on-panel style; with the other styles drawContent()
 * returns before drawing. It copies the edit flag under tabLock() and lets go of that lock before
 * asking focusInside(), which takes structLock(), a lock that comes earlier in the lock order.
 */
#include "core/RWLockGuards.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/RootView.h"
#include "ui/TabView.h"

namespace orvel {

namespace {

Color withAlpha(Color color, float alpha)
{
    color.alpha = alpha;
    return color;
}

} // namespace

// The band over the strip follows the keyboard focus into the tab view.
bool TabView::focusInside() const
{
    RootView* root = rootView();
    if (!root)
        return false;
    ReadLockHold structHold(structLock());
    // Climbs from the first responder towards the root, so focus at any depth inside a content
    // view counts.
    for (const View* view = root->firstResponder(); view; view = view->superView()) {
        if (view == this)
            return true;
    }
    return false;
}

void TabView::drawContent(RenderContext* context, Rectangle r)
{
    bool editMode = false;
    {
        ReadLockHold hold(m_tabLock);
        if (m_style != TabViewStripOnPanel)
            return;
        editMode = m_workspaceEditMode;
    }
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    context->fillBox(r, UIMiddleColor);
    if (editMode || focusInside()) {
        // Edit mode shows the band even without focus, at 0.3 unless UIGetInverse() is true; every
        // other case gets 0.2.
        float alpha = editMode && !UIGetInverse() ? 0.3f : 0.2f;
        context->fillBox({ r.left, r.top, r.right, r.top + stripHeight }, withAlpha(UISelectColor, alpha));
    }
    Color edge { UIDarkAndMiddleSameColors() ? 0.2f : 0.4f, 1, 1, 1 };
    Color faded = withAlpha(edge, 0);
    float width = r.right - r.left;
    context->drawLine(0, 0, width, 0, edge);
    context->drawGradientLine(0, 1, 0, stripHeight, edge, faded);
    context->drawGradientLine(width - 1, 1, width - 1, stripHeight, edge, faded);
}

} // namespace orvel
