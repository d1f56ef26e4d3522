#pragma once

#include "core/MessageHandler.h"
#include "core/String.h"
#include "ui/BoxView.h"

namespace orvel {

class Button;
class Caption;
class Font;

// Every close button of a panel carries this tag, so that the panel knows a click on it.
constexpr int FloatingViewCloseButtonTag = -11111111;

// A movable, optionally resizable panel floating inside a window: the base of the dialogs.
// Its frame includes the shadow margins that the panel styles draw (24 pixels left and
// right, 27 at the bottom) below a title area of 27 pixels. It carries an optional close
// icon, optional gradient strips at the top and the bottom, and one content view into which
// the panel's controls go. The user moves it by any free part, resizes it by its bottom-right
// corner, and closes it with the close icon or ESCAPE, also while a list inside it has the
// keyboard; it stays below the title bar and at least partly inside its window. Every press
// on its body stops there.
//
// The inner views belong to the tree like any sub-view; the pointers hold no reference and
// are found again by their string ids after reading or copying.
class FloatingView : public BoxView, public MessageHandler {
public:
    FloatingView(bool closeButton, float topGradientHeight, float bottomGradientHeight, float topGradientOffset);
    ~FloatingView() override;

    // Hides the panel, which stays in the tree.
    virtual void close();
    // A completed click on a control tagged FloatingViewCloseButtonTag hides the panel.
    void handle(Message*) override;
    // Applies verifyFrame(Rectangle&) to the current frame.
    virtual void verifyFrame();
    // A caption in the content view (or in `into`, a view inside it), in the given font or the
    // panel's; owned by the tree.
    virtual Caption* addCaption(const String& text, Rectangle frame, Font* font, View* into = nullptr);
    // A push button in the content view that closes the panel; owned by the tree.
    virtual Button* addCloseButton(const String& caption, Rectangle frame, Font* font);
    // Lays out the strips the panel has; it makes none it lacks.
    virtual void setTopBottomGradients(float topHeight, float bottomHeight, float topOffset);
    // Corrects a proposed frame: at least the minimum size, its top below the title bar, and
    // 32 pixels of it inside the window. Without a root view nothing changes.
    virtual void verifyFrame(Rectangle& r);

    void setStyle(BoxViewStyle) override;
    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void mouseDrag(const Event&) override;
    void keyDown(const Event&) override;
    bool canBecomeFirstResponder() override;
    void drawContent(RenderContext*, Rectangle r) override;

    // The panel's frame at the origin whose content view is width x height: the content size
    // plus the shadow margins and the title area.
    static Rectangle frameForContent(float width, float height);
    // Keeps the panel's top-left corner and gives its content view that size.
    void setContentSize(float width, float height);
    // Moves the panel, shadow included, wholly inside its superview, below the window's title
    // bar when the superview is the root view; a panel larger than that keeps its top-left
    // corner inside. Unlinked, nothing changes.
    void keepInsideSuperView();

    // Finds the inner views by their string ids and takes back the close button's reports.
    void reconnectSubViews();

    Object* clone() const override;
    void copyTo(View* target) const override;
    void deserialize(Stream&) override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("fltv"); }

    // The inner views' string ids.
    static String contentViewID() { return "__FloatingView_ContentView"; }
    static String closeButtonID() { return "__FloatingView_CloseButton"; }
    static String topGradientID() { return "__FloatingView_TopGradient"; }
    static String bottomGradientID() { return "__FloatingView_BottomGradient"; }

    // Inner views, or null; not retained.
    View* contentView { nullptr };
    BoxView* topGradient { nullptr };
    BoxView* bottomGradient { nullptr };
    Button* closeButton { nullptr };

    // Under boxLock(). Gradient offsets and heights are measured from the title area's end.
    bool resizable { true };
    float topGradientHeight { 0 };
    float bottomGradientHeight { 0 };
    float topGradientOffset { 0 };
    float minWidth { 64 };
    float minHeight { 64 };

    // Main thread: the pointer at the last press or drag step, in window coordinates, and
    // whether that press took the resize corner.
    int lastPointerX { 0 };
    int lastPointerY { 0 };
    bool resizing { false };

protected:
    // A push button in the content view, in the given font or the panel's, reporting to
    // handler with the tag; in the full-screen skin when the panel has the full-screen look.
    Button* addContentButton(const String& caption, Rectangle frame, Font* font, int tag, MessageHandler* handler);
    // A completed click on a close button: the report of value 0 from a control tagged
    // FloatingViewCloseButtonTag.
    static bool isCloseClick(Message*);

private:
    // Drops the inner view pointers before the sub-views they name go.
    void forgetInnerViews();
    void layOutGradients(Rectangle frame, float topHeight, float bottomHeight, float topOffset);
    void setCloseButtonVisible(bool visible);
    void drawResizeGrip(RenderContext*, Rectangle r) const;
};

} // namespace orvel
