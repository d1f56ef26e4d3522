// The root view as its window's content: lifetime, frame, drawing and the command chain.

#include "core/RWLockGuards.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// Every window of a program that links the toolkit shows a view tree.
const bool installed = [] {
    WindowContent::setFactory([]() -> WindowContent* { return new RootView; });
    return true;
}();

// The key target, or the root itself, retained. The locks are held only while it is looked
// up: the chain answers and runs commands without them, so that a long command never holds up
// the render thread.
View* retainedCommandTarget(RootView& root)
{
    if (View* target = root.retainedKeyTarget())
        return target;
    root.retain();
    return &root;
}

} // namespace

void RootView::retainContent()
{
    retain();
}

void RootView::releaseContent()
{
    release();
}

void RootView::attachToWindow(Window* window)
{
    setWindow(window);
}

void RootView::windowClosing()
{
    setFirstResponder(nullptr);
}

Rectangle RootView::contentFrame()
{
    return frame();
}

void RootView::setContentFrame(Rectangle frame)
{
    setFrame(frame);
}

void RootView::refreshContent()
{
    refresh();
}

bool RootView::contentNeedsRender()
{
    return needsRender();
}

void RootView::renderContent(RenderContext* rc)
{
    render(rc);
}

void RootView::spendRenderThreadTime()
{
    renderThreadSpendTime();
}

void RootView::validateMenuItem(MenuItem& item)
{
    View* target = retainedCommandTarget(*this);
    target->spBehav_updateMenuItem(&item);
    target->release();
}

void RootView::performMenuCommand(int menuID)
{
    View* target = retainedCommandTarget(*this);
    target->spBehav_handleMenuMessage(menuID);
    target->release();
}

} // namespace orvel
