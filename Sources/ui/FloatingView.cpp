/*
 * Draws and runs a panel that floats in a window: a title area, a content view and optional close
 * icon, gradient strips and resize grip. The constructor builds the inner views with string ids;
 * after copying or reading, reconnectSubViews() finds them again by those ids. leftMouseDown()
 * decides whether a drag moves or resizes, and mouseDrag() carries it out through verifyFrame().
 * Close buttons report to handle() as control messages. Style and numbers are read under
 * boxLock(), the tree under structLock(), and both are let go before a frame is set.
 */
#include "ui/FloatingView.h"

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/TitleBarView.h"

#include <cmath>

namespace orvel {

namespace {

// Makes a bare panel: the zero heights leave out both strips and false leaves out the close icon,
// so only the content view is built.
class FloatingViewFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new FloatingView(false, 0, 0, 0); }
};

// The name is the same text that classTypeAsString() answers; change the two together.
FloatingViewFactory floatingViewFactory { "floatingView", FloatingView::classTypeAsID() };

// The shadow margins the panel styles draw, and the title area above the content.
constexpr float sideMargin = 24;
constexpr float bottomMargin = 27;
constexpr float titleHeight = 27;
// How much of the panel stays inside the window, horizontally and at its top.
constexpr float keptInside = 32;
// The resize grip's corner, from the panel's bottom-right corner.
constexpr float gripFromRight = 41;
constexpr float gripFromBottom = 44;

float widthOf(Rectangle r)
{
    return r.right - r.left;
}

float heightOf(Rectangle r)
{
    return r.bottom - r.top;
}

// A square of 20 inside the title area, 3 in from the right shadow margin: a panel 514 wide gives
// left 467 and right 487.
Rectangle closeButtonFrame(float w)
{
    return { w - 47, 2, w - 27, 22 };
}

// Both numbers count from the bottom of the title area, so the offset moves only the strip's top.
// Height 26 with offset 6 gives 33 to 53, a strip 20 high; an offset equal to the height leaves it
// empty.
Rectangle topGradientFrame(float w, float height, float offset)
{
    return { sideMargin, titleHeight + offset, w - sideMargin, titleHeight + height };
}

// The strip stands on the bottom shadow margin: in a panel 167 high, height 30 gives 110 to 140.
Rectangle bottomGradientFrame(float w, float h, float height)
{
    return { sideMargin, h - bottomMargin - height, w - sideMargin, h - bottomMargin };
}

// The inverse of frameForContent(): a panel of 514 by 167 leaves a content view of 466 by 113, and
// that content size leads back to the same panel. Change the margins in both together.
Rectangle contentFrame(float w, float h)
{
    return { sideMargin, titleHeight, w - sideMargin, h - bottomMargin };
}

// Pushed to the back so that a strip lies behind the panel's other inner views. The id is what
// findInner() later looks for, so a strip without it would be lost to a copied or loaded panel.
BoxView* newGradientStrip(View* panel, Rectangle frame, int flags, BoxViewStyle style, const String& id)
{
    auto* strip = new BoxView;
    strip->setFrame(frame);
    strip->setFrameFlags(flags);
    strip->link(panel);
    strip->setStyle(style);
    strip->moveToBack();
    strip->setStringID(id);
    strip->setViewFlags(ViewFlagKeepHandler);
    return strip;
}

// The inner views carry no reference of their own; the tree holds theirs.
template<typename T>
T* findInner(View* panel, const String& id)
{
    View* found = panel->findSubViewWithStringID(id);
    if (!found)
        return nullptr;
    // The lookup's reference is given back at once, so the answer is borrowed and good only while
    // the view stays in the tree. A view of another type under the same id gives null.
    found->release();
    return dynamic_cast<T*>(found);
}

} // namespace

// The inner views are laid out against the frame the box has at this moment; their frame flags
// then carry them along when the panel gets its real size. A strip is made only for a height other
// than zero, and setTopBottomGradients() does not add one later.
FloatingView::FloatingView(bool withCloseButton, float topHeight, float bottomHeight, float topOffset)
    : topGradientHeight(topHeight)
    , bottomGradientHeight(bottomHeight)
    , topGradientOffset(topOffset)
{
    {
        WriteLockHold hold(boxLock());
        font = GetDefaultFont(DefaultFontLarge);
        style = BoxStyleFloatingPanel;
    }
    refresh(false);

    Rectangle f = frame();
    float w = widthOf(f);
    float h = heightOf(f);
    if (withCloseButton) {
        // The panel is the icon's handler and the tag marks it as a closer, which is how
        // isCloseClick() recognises it.
        closeButton = Button::createButton(this, closeButtonFrame(w), String(), nullptr, ButtonStylePushHard, false,
            true, FloatingViewCloseButtonTag, this);
        // Both edges follow the width, so the icon keeps its size and its distance from the
        // panel's right edge.
        closeButton->setFrameFlags(FrameLeftFollowsWidth | FrameRightFollowsWidth);
        {
            WriteLockHold hold(closeButton->controlLock());
            closeButton->darkLook = true;
            closeButton->skin = ButtonSkinNoBox;
            closeButton->imageColorRef = &UIVeryLightColorTransp;
            closeButton->pressedImageAlpha = 1.0f;
        }
        closeButton->setDownImage(GetDefaultImage(CloseIconImage));
        closeButton->setUpImage(GetDefaultImage(CloseIconImage));
        closeButton->setStringID(closeButtonID());
        closeButton->setViewFlags(ViewFlagKeepHandler);
        closeButton->refresh(false);
    }
    if (topHeight != 0)
        topGradient = newGradientStrip(this, topGradientFrame(w, topHeight, topOffset), FrameRightFollowsWidth,
            BoxStyleBarLineBottomClear, topGradientID());
    if (bottomHeight != 0)
        bottomGradient = newGradientStrip(this, bottomGradientFrame(w, h, bottomHeight),
            FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight, BoxStyleBarLineTopClear,
            bottomGradientID());

    contentView = new View;
    contentView->setFrame(contentFrame(w, h));
    contentView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    contentView->link(this);
    contentView->setStringID(contentViewID());
    contentView->setViewFlags(ViewFlagKeepHandler);
}

FloatingView::~FloatingView() = default;

// Answers the whole panel's size with its corner at 0, 0; the caller moves it into place. Content
// of 200 by 100 needs a panel of 248 by 154.
Rectangle FloatingView::frameForContent(float width, float height)
{
    return { 0, 0, width + 2 * sideMargin, height + titleHeight + bottomMargin };
}

String FloatingView::classTypeAsString()
{
    return "floatingView";
}

String FloatingView::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID FloatingView::typeAsID() const
{
    return classTypeAsID();
}

// Only hides the panel, which stays linked and can be shown again. Subclasses may do more: a
// FloatingMessageView unlinks itself here.
void FloatingView::close()
{
    if (isVisible())
        setVisible(false);
}

bool FloatingView::isCloseClick(Message* message)
{
    if (!message || message->id() != ControlMessage::controlActionID)
        return false;
    // The id alone does not prove the type, so the cast is checked; a message that is not a
    // control's report is no close click.
    auto* report = dynamic_cast<ControlMessage*>(message);
    // Buttons report 0 when a click completes; anything else is not a close.
    return report && report->control && report->control->tag() == FloatingViewCloseButtonTag
        && report->control->doubleValue(0) == 0.0;
}

void FloatingView::handle(Message* message)
{
    if (!isCloseClick(message))
        return;
    // Hidden directly rather than through close(), which subclasses extend.
    if (isVisible())
        setVisible(false);
}

// Keeps the top-left corner: a panel at 100, 50 given content of 200 by 100 becomes 100, 50, 348,
// 204.
void FloatingView::setContentSize(float width, float height)
{
    Rectangle current = frame();
    Rectangle sized = frameForContent(width, height);
    setFrame(offset(sized, current.left, current.top));
}

// Moves the panel without resizing it. A panel that is not linked has nothing to be kept inside
// and stays where it is.
void FloatingView::keepInsideSuperView()
{
    Rectangle area;
    bool belowTitleBar = false;
    {
        ReadLockHold structHold(structLock());
        View* parent = superView();
        if (!parent)
            return;
        area = parent->frame();
        // Only a panel linked directly into the root shares its space with the window's title bar,
        // so only there does the allowed area start below it.
        belowTitleBar = parent == rootView();
    }
    // The area starts at 0 whatever the parent's own position, because the panel's frame is
    // measured from its parent.
    Rectangle bounds { 0, belowTitleBar ? float(TitleBarView::defaultHeight()) : 0, widthOf(area), heightOf(area) };
    Rectangle current = frame();
    Rectangle kept = current;
    // Right and bottom come first, left and top last, so that the later ones win when the panel is
    // larger than the area. In a parent 400 wide, a panel from 100 to 614 goes to -114, then to 0,
    // and sticks out on the right with its left edge in view.
    if (kept.right > bounds.right)
        kept = offset(kept, bounds.right - kept.right, 0);
    if (kept.bottom > bounds.bottom)
        kept = offset(kept, 0, bounds.bottom - kept.bottom);
    if (kept.left < bounds.left)
        kept = offset(kept, bounds.left - kept.left, 0);
    if (kept.top < bounds.top)
        kept = offset(kept, 0, bounds.top - kept.top);
    if (kept != current)
        setFrame(kept);
}

void FloatingView::verifyFrame()
{
    Rectangle current = frame();
    Rectangle corrected = current;
    verifyFrame(corrected);
    if (corrected != current)
        setFrame(corrected);
}

// Corrects a proposed frame in place without applying it, so that a drag can be checked before it
// is shown. Without a root there is no window to measure against, and the rectangle is left as it
// came, minimum size included.
void FloatingView::verifyFrame(Rectangle& r)
{
    float windowWidth = 0;
    float windowHeight = 0;
    {
        ReadLockHold structHold(structLock());
        RootView* root = rootView();
        if (!root)
            return;
        Rectangle window = root->frame();
        windowWidth = widthOf(window);
        windowHeight = heightOf(window);
    }
    float smallestWidth = 0;
    float smallestHeight = 0;
    {
        ReadLockHold hold(boxLock());
        smallestWidth = minWidth;
        smallestHeight = minHeight;
    }
    // The size is settled before the position, since growing moves the right and bottom edges that
    // the checks below look at. The left and top edges stay, as a drag on the grip expects.
    if (widthOf(r) < smallestWidth)
        r.right = r.left + smallestWidth;
    if (heightOf(r) < smallestHeight)
        r.bottom = r.top + smallestHeight;

    float titleBarBottom = float(TitleBarView::defaultHeight());
    if (r.top < titleBarBottom)
        r = offset(r, 0, titleBarBottom - r.top);
    // The kept 32 include the shadow margin of 24, so at the left edge of the window 8 of the
    // panel's body remain to be grabbed. In a window 800 wide the panel's left edge goes no
    // further than 768.
    if (r.right < keptInside)
        r = offset(r, keptInside - r.right, 0);
    if (r.left > windowWidth - keptInside)
        r = offset(r, windowWidth - keptInside - r.left, 0);
    if (r.top > windowHeight - keptInside)
        r = offset(r, 0, windowHeight - keptInside - r.top);
}

// Answers null when the panel has no content view. A null font means the panel's own, and a null
// `into` means the content view. The colour follows the panel's style at the time of the call.
Caption* FloatingView::addCaption(const String& text, Rectangle frame, Font* captionFont, View* into)
{
    if (!contentView)
        return nullptr;
    Font* panelFont = nullptr;
    bool fullScreen = false;
    {
        ReadLockHold hold(boxLock());
        panelFont = font;
        fullScreen = style == BoxStyleFloatingPanelFullScreen;
    }
    auto* caption = new Caption;
    // Frame, font, colour and text are all set before the caption is linked, so it enters the tree
    // complete.
    caption->setFrame(frame);
    {
        WriteLockHold hold(caption->captionLock());
        caption->font = captionFont ? captionFont : panelFont;
        caption->colorRef = fullScreen ? &UIFullScreenLightColor : &UIVeryLightColor;
    }
    caption->setCaption(text, orvel_LanguageAny);
    caption->link(into ? into : contentView);
    return caption;
}

Button* FloatingView::addCloseButton(const String& caption, Rectangle frame, Font* buttonFont)
{
    // The same tag and handler as the close icon, so handle() treats a click on either alike.
    return addContentButton(caption, frame, buttonFont, FloatingViewCloseButtonTag, this);
}

// Creates the button in the content view and answers null when there is none. The frame is
// therefore measured from the content view's corner, not the panel's.
Button* FloatingView::addContentButton(
    const String& caption, Rectangle frame, Font* buttonFont, int tag, MessageHandler* handler)
{
    if (!contentView)
        return nullptr;
    Font* panelFont = nullptr;
    bool fullScreen = false;
    {
        ReadLockHold hold(boxLock());
        panelFont = font;
        fullScreen = style == BoxStyleFloatingPanelFullScreen;
    }
    Button* button = Button::createButton(contentView, frame, caption, buttonFont ? buttonFont : panelFont,
        ButtonStylePush, false, true, tag, handler);
    // The skin is changed after the button exists, so it has to be refreshed; the control lock is
    // released first.
    if (fullScreen) {
        {
            WriteLockHold hold(button->controlLock());
            button->skin = ButtonSkinFullScreen;
        }
        button->refresh(false);
    }
    return button;
}

// The numbers are stored even when the panel has no such strip, so that copying and writing keep
// them; only strips that exist are moved.
void FloatingView::setTopBottomGradients(float topHeight, float bottomHeight, float topOffset)
{
    {
        WriteLockHold hold(boxLock());
        topGradientHeight = topHeight;
        bottomGradientHeight = bottomHeight;
        topGradientOffset = topOffset;
    }
    layOutGradients(frame(), topHeight, bottomHeight, topOffset);
}

void FloatingView::layOutGradients(Rectangle f, float topHeight, float bottomHeight, float topOffset)
{
    float w = widthOf(f);
    if (topGradient)
        topGradient->setFrame(topGradientFrame(w, topHeight, topOffset));
    if (bottomGradient)
        bottomGradient->setFrame(bottomGradientFrame(w, heightOf(f), bottomHeight));
}

void FloatingView::setStyle(BoxViewStyle newStyle)
{
    // A light title needs a dark icon to stand out, and a pressed image of alpha 0.7 in place of
    // 1.
    if (newStyle == BoxStyleFloatingPanelLightTitle && closeButton) {
        {
            WriteLockHold hold(closeButton->controlLock());
            closeButton->imageColorRef = &UIDarkColor;
        }
        closeButton->refresh(false);
        {
            WriteLockHold hold(closeButton->controlLock());
            closeButton->pressedImageAlpha = 0.7f;
        }
        closeButton->refresh(false);
    }
    BoxView::setStyle(newStyle);
}

// Presses in the shadow margins belong to what lies behind the panel.
// Every press and wheel turn on the panel's body stops there: a right click or a wheel turn
// inside a panel must not reach the views it covers.
bool FloatingView::handleMouseEvent(const Event& event)
{
    // Events other than presses and wheel turns are not claimed here.
    if (!event.isPress() && event.type != ScrollWheel)
        return false;
    Rectangle f = frame();
    float w = widthOf(f);
    float h = heightOf(f);
    // For a panel of 514 by 167 this takes x above 23 and below 491, and y below 141. The top has
    // no limit because the title area begins at the panel's upper edge, without a shadow margin.
    return event.localX > sideMargin - 1 && event.localX < w - (sideMargin - 1) && event.localY < h - (bottomMargin - 1);
}

void FloatingView::leftMouseDown(const Event& event)
{
    moveToFront();
    // The event's own coordinates are kept, not the local ones, which shift with the panel while
    // it is dragged.
    lastPointerX = int(event.x);
    lastPointerY = int(event.y);
    Rectangle f = frame();
    // Decided once per press, so a drag keeps its kind wherever the pointer goes. The corner of 41
    // by 44 includes the shadow margins, which leaves 17 by 17 on the panel's body.
    resizing = event.localX > widthOf(f) - gripFromRight && event.localY > heightOf(f) - gripFromBottom;
    // The frame lock is taken before the structure lock, as FloatingMessageView does too; taking
    // them in the opposite order elsewhere could deadlock.
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    if (RootView* root = rootView())
        root->setFirstResponder(this);
}

void FloatingView::leftMouseUp(const Event&) { }

void FloatingView::mouseDrag(const Event& event)
{
    // Steps are differences of truncated positions, so rounding does not add up over a drag: 10.6
    // to 11.2 to 11.9 gives steps of 1 and 0, the same total as going from 10 to 11 directly.
    int x = int(event.x);
    int y = int(event.y);
    float dx = float(x - lastPointerX);
    float dy = float(y - lastPointerY);
    lastPointerX = x;
    lastPointerY = y;

    bool resizes = false;
    {
        ReadLockHold hold(boxLock());
        // On a panel that may not be resized, a drag that starts in the grip's corner moves it
        // instead.
        resizes = resizing && resizable;
    }
    Rectangle f = frame();
    Rectangle proposed = resizes ? Rectangle { f.left, f.top, f.right + dx, f.bottom + dy } : offset(f, dx, dy);
    // Checked before it is set, so the panel is never placed at the unchecked position, even for a
    // moment.
    verifyFrame(proposed);
    setFrame(proposed);
}

void FloatingView::keyDown(const Event& event)
{
    if (event.key == "ESCAPE" && closeButton)
        close();
}

// Keys reach only a panel that ESCAPE can close.
bool FloatingView::canBecomeFirstResponder()
{
    return closeButton != nullptr;
}

void FloatingView::drawContent(RenderContext* context, Rectangle r)
{
    BoxView::drawContent(context, r);
    bool showsGrip = false;
    {
        // The flag is copied and the lock released first, because drawResizeGrip() takes the same
        // lock itself.
        ReadLockHold hold(boxLock());
        showsGrip = resizable;
    }
    // The grip is drawn after the box, so it lies on top of it.
    if (showsGrip)
        drawResizeGrip(context, r);
}

void FloatingView::drawResizeGrip(RenderContext* context, Rectangle r) const
{
    Canvas* shadow = GetDefaultImage(ResizeWindow1Image);
    Canvas* face = GetDefaultImage(ResizeWindow2Image);
    // Both images or none: a face without its shadow is not drawn.
    if (!shadow || !face)
        return;
    bool fullScreen = false;
    {
        ReadLockHold hold(boxLock());
        fullScreen = style == BoxStyleFloatingPanelFullScreen;
    }
    float x = r.right - gripFromRight;
    float y = r.bottom - gripFromBottom;
    constexpr Color noAdd { 0, 0, 0, 0 };
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    context->drawCanvas(shadow, x, y, 0, float(shadow->width()), float(shadow->height()), UIShadowColor, noAdd,
        TransformNone, 0, 0, 0, false);
    // The full-screen style has its own light tint, whether or not the colours are inverted; in
    // the other styles inverted colours call for the dark tint.
    Color tint = fullScreen ? UIFullScreenLightColor : (UIGetInverse() ? UIDarkColor : UILightColor);
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    context->drawCanvas(face, x, y, 0, float(face->width()), float(face->height()), tint, noAdd, TransformNone, 0, 0,
        0, false);
}

// Drops the pointers without releasing anything, since the tree holds the references. It has to
// come before the sub-views are deleted or replaced, or the pointers would dangle.
void FloatingView::forgetInnerViews()
{
    contentView = nullptr;
    topGradient = nullptr;
    bottomGradient = nullptr;
    closeButton = nullptr;
}

// Looks the inner views up by id after the tree below the panel has changed. One that is not found
// becomes null, which the other methods take to mean that the panel has none.
void FloatingView::reconnectSubViews()
{
    closeButton = findInner<Button>(this, closeButtonID());
    topGradient = findInner<BoxView>(this, topGradientID());
    bottomGradient = findInner<BoxView>(this, bottomGradientID());
    contentView = findInner<View>(this, contentViewID());
    if (closeButton) {
        WriteLockHold hold(closeButton->controlLock());
        // The button found may be a copy or fresh from a stream, so its clicks are directed to
        // this panel.
        closeButton->messageHandler = this;
    }
    WriteLockHold hold(boxLock());
    if (topGradient) {
        Rectangle strip = topGradient->frame();
        // Undoes topGradientFrame(): a strip from 33 to 53 gives offset 6 and height 26. This
        // overwrites the stored numbers, so callers that have better ones set them again
        // afterwards.
        topGradientOffset = strip.top - titleHeight;
        // Measured from the title area like the offset, as the layout reads it.
        topGradientHeight = strip.bottom - titleHeight;
    }
    if (bottomGradient)
        bottomGradientHeight = heightOf(bottomGradient->frame());
}

void FloatingView::setCloseButtonVisible(bool visible)
{
    // Setting the visibility is skipped when it would change nothing; a panel without the icon
    // ignores the call.
    if (closeButton && closeButton->isVisible() != visible)
        closeButton->setVisible(visible);
}

Object* FloatingView::clone() const
{
    // Made without icon or strips because copyTo() throws away the new panel's inner views anyway.
    auto* copy = new FloatingView(false, 0, 0, 0);
    copyTo(copy);
    return copy;
}

void FloatingView::copyTo(View* target) const
{
    auto* panel = dynamic_cast<FloatingView*>(target);
    if (!panel) {
        // A target that is no floating panel gets just the box's part.
        BoxView::copyTo(target);
        return;
    }
    // The target's own inner views give way to copies of these.
    panel->forgetInnerViews();
    // Safe only after the pointers were dropped above, and before the box copy brings in the new
    // sub-views, which would otherwise be deleted too.
    panel->deleteAllSubViews();
    BoxView::copyTo(panel);
    panel->reconnectSubViews();

    bool copiedResizable = true;
    float topHeight = 0;
    float bottomHeight = 0;
    float topOffset = 0;
    float smallestWidth = 64;
    float smallestHeight = 64;
    {
        // The numbers are read under this panel's lock and written under the target's, one after
        // the other, so the two box locks are not held together here.
        ReadLockHold hold(boxLock());
        copiedResizable = resizable;
        topHeight = topGradientHeight;
        bottomHeight = bottomGradientHeight;
        topOffset = topGradientOffset;
        smallestWidth = minWidth;
        smallestHeight = minHeight;
    }
    {
        WriteLockHold hold(panel->boxLock());
        panel->resizable = copiedResizable;
        panel->minWidth = smallestWidth;
        panel->minHeight = smallestHeight;
    }
    // Comes after reconnectSubViews(), which took its numbers from the strips; a panel without
    // strips would otherwise miss the source's values.
    panel->setTopBottomGradients(topHeight, bottomHeight, topOffset);
    panel->setCloseButtonVisible(closeButton && closeButton->isVisible());
    panel->refresh(false);
}

// The field order is the stored format: deserializeView() reads the same seven values in the same
// order, so a change here needs its match there.
void FloatingView::serializeView(Stream& stream, int version) const
{
    BoxView::serializeView(stream, version);
    bool closeShown = closeButton && closeButton->isVisible();
    ReadLockHold hold(boxLock());
    stream << resizable << topGradientHeight << bottomGradientHeight << topGradientOffset << minWidth << minHeight
           << closeShown;
}

void FloatingView::deserializeView(Stream& stream, int version)
{
    BoxView::deserializeView(stream, version);
    // Inside a stored tree the inner views were read before these fields.
    reconnectSubViews();
    // Everything is read into locals first, so a stream that fails or holds a bad number leaves
    // these fields unset by it.
    bool storedResizable = true;
    float topHeight = 0;
    float bottomHeight = 0;
    float topOffset = 0;
    float smallestWidth = 64;
    float smallestHeight = 64;
    bool closeShown = false;
    stream >> storedResizable >> topHeight >> bottomHeight >> topOffset >> smallestWidth >> smallestHeight
        >> closeShown;
    if (stream.hasFailed())
        return;
    for (float number : { topHeight, bottomHeight, topOffset, smallestWidth, smallestHeight }) {
        // NaN or infinity would spread into every frame computed from it, and a NaN minimum makes
        // the size checks in verifyFrame() false. The stream is marked as failed so that its
        // reader learns of it.
        if (!std::isfinite(number)) {
            stream.markFailed();
            return;
        }
    }
    {
        WriteLockHold hold(boxLock());
        resizable = storedResizable;
        minWidth = smallestWidth;
        minHeight = smallestHeight;
    }
    setCloseButtonVisible(closeShown);
    setTopBottomGradients(topHeight, bottomHeight, topOffset);
    if (closeButton) {
        // The icon comes from the default images, not from the values read above.
        closeButton->setDownImage(GetDefaultImage(CloseIconImage));
        closeButton->setUpImage(GetDefaultImage(CloseIconImage));
    }
}

// A panel read on its own gets its fields before its sub-views, so it finds its inner views
// only once the whole panel is in, and keeps the numbers it read over those of the strips.
void FloatingView::deserialize(Stream& stream)
{
    forgetInnerViews();
    BoxView::deserialize(stream);
    // Saved here because reconnectSubViews() below replaces them with what it measures from the
    // strips.
    float topHeight = 0;
    float bottomHeight = 0;
    float topOffset = 0;
    {
        ReadLockHold hold(boxLock());
        topHeight = topGradientHeight;
        bottomHeight = bottomGradientHeight;
        topOffset = topGradientOffset;
    }
    reconnectSubViews();
    setTopBottomGradients(topHeight, bottomHeight, topOffset);
    if (closeButton) {
        closeButton->setDownImage(GetDefaultImage(CloseIconImage));
        closeButton->setUpImage(GetDefaultImage(CloseIconImage));
    }
}

} // namespace orvel
