#pragma once

#include "platform/linux/ApplicationPeriodical.h"
#include "render/Color.h"
#include "render/SimpleRenderTransform.h"
#include "ui/Control.h"

#include <atomic>

namespace orvel {

class Canvas;
class Font;

// The looks of a button; 6 and above are neither drawn nor clickable.
enum ButtonStyle : int {
    ButtonStylePush = 0,
    // The same with hard corners.
    ButtonStylePushHard = 1,
    ButtonStyleCheckBox = 2,
    ButtonStyleRadio = 3,
    // A segmented pill with both ends rounded, and a segment that continues one to its left.
    ButtonStylePill = 4,
    ButtonStylePillContinued = 5,
};

// Variants of a look.
enum ButtonSkin : int {
    ButtonSkinNoBox = 0,
    ButtonSkinDefault = 1,
    ButtonSkinSwatch = 2,
    ButtonSkinFullScreen = 3,
    ButtonSkinRightEnd = 4,
    ButtonSkinLeftEnd = 5,
    ButtonSkinSquare = 6,
    ButtonSkinTextColorCheckBox = 7,
};

// Push buttons, toggle buttons, check boxes, radio buttons, pill segments, colour swatches and
// image buttons: the style, the skin and the look flags choose the drawing, while the
// behaviour depends only on toggle, the mutual-exclusion group and sendOnPress.
//
// The one value is downValue while the button is down and upValue while it is up; the button
// reports it with the value-changed message. A push button reports once, on a release inside
// it, with its up value; a toggle reports at every press; a grouped button reports at every
// press on it, after every other button of its group has reported its up value.
//
// Groups are process-wide, by name. Lock order: a button's controlLock(), then the group lock;
// a button calls the others of its group with neither held and with each of them retained.
class Button : public Control, public ApplicationRenderThreadPeriodical {
public:
    // How long simulateClick() shows the button pressed.
    static constexpr double flashDuration = 0.15;
    // A pill keeps this much of its width free of its caption, for its rounded ends.
    static constexpr int pillCaptionMargin = 30;

    Button();
    ~Button() override;

    // Makes a button, sets it up in this order, and links it in front of parent's sub-views;
    // the parent's list holds the only reference, none is kept for the caller.
    static Button* createButton(View* parent, Rectangle frame, const String& caption, Font* font,
        ButtonStyle style, bool toggle, bool visible, int tag, MessageHandler* handler);

    // Going down releases every other button of the group, each of which reports its up value
    // whether it was down or not; then this button's value is set, reported with send.
    virtual void setDown(bool down, bool send);
    // Shows the button pressed for flashDuration without changing its value or reporting.
    virtual void simulateClick();
    // Leaves the current group and joins the named one; an empty name joins none.
    virtual void setMutualExclusionGroup(const String& name);
    // Retained; shown while down (or flashing) and while up.
    virtual void setDownImage(Canvas*);
    virtual void setUpImage(Canvas*);
    // Ends the click flash once it has lasted flashDuration.
    void renderThreadSpendTime() override;

    // The first button of the group, in pointer order, that is down; null when none. Not
    // retained for the caller.
    static Button* findGroupDown(const String& name);
    void unlinkMutualExclusionGroup();
    // The width the caption's text takes in the button's font; 0 without either.
    int captionTextWidth() const;
    // The width the drawing leaves the caption before it ellipsises it, by the style.
    int captionTextRoom() const;
    // The hit shape of the style, in the button's own coordinates (ButtonDrawing.cpp).
    bool insideButton(float x, float y) const;

    // The last reference leaves the group first, so that no neighbour reaches a dying button.
    void release() override;
    void willBeDeleted() override;

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void mouseDrag(const Event&) override;
    void leftMouseUp(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("CBUT"); }

    bool isDown() const { return m_down.load(); }
    bool isFlashing() const { return m_flash.load(); }
    String mutualExclusionGroup() const;
    // Not retained for the caller.
    Canvas* downImage() const;
    Canvas* upImage() const;
    // The time stamp of the last simulateClick(), and the flash's end test at a given time
    // stamp (Timer::timeStamp seconds), which renderThreadSpendTime() runs with the clock.
    double flashStartTime() const { return m_flashStart.load(); }
    void finishFlashIfDue(double now);

    // The look and the behaviour switches, written under controlLock() for writing and read
    // under it by drawing; whoever changes them refreshes the button.
    ButtonStyle style { ButtonStylePush };
    // Styles 0 and 1: a black fill at 80 %.
    bool darkLook { false };
    // Style 0: the default button of a dialog.
    bool defaultLook { false };
    // Styles 4 and 5: the relaxed selection colour while up.
    bool relaxedLook { false };
    bool toggle { false };
    bool sendOnPress { false };
    int skin { ButtonSkinDefault };
    double downValue { 1.0 };
    double upValue { 0.0 };
    // Skin 2: a ring marks the swatch that is down.
    bool swatchRing { false };
    // The image tint's alpha while pressed; below 0 it is left as it is.
    float pressedImageAlpha { -1.0f };
    SimpleRenderTransform imageTransform { TransformNone };
    Color imageColor { 1, 1, 1, 1 };
    Color imageAddColor { 0, 0, 0, 0 };
    Color swatchColor { 1, 1, 1, 1 };
    // Palette colours that replace the three above when set.
    Color* imageColorRef { nullptr };
    Color* imageAddColorRef { nullptr };
    Color* swatchColorRef { nullptr };
    int imageOffsetX { 0 };
    int imageOffsetY { 0 };

private:
    // Both drawn under controlLock() for reading (ButtonDrawing.cpp).
    void drawPill(RenderContext*, Rectangle r, const String& caption);
    void drawPushButton(RenderContext*, Rectangle r, const String& caption);
    void drawCheckBoxOrRadio(RenderContext*, Rectangle r, const String& caption);
    bool pressedLook() const { return m_down.load() || m_flash.load(); }
    bool isGrouped() const { return !m_group.isEmpty(); }
    // Leaves the group and the render clock; safe to run more than once.
    void detach();

    // Written under controlLock(); atomic, so that a group search reads it without that lock.
    std::atomic<bool> m_down { false };
    // Written by the main thread's simulateClick() and the render thread's periodical.
    std::atomic<bool> m_flash { false };
    std::atomic<double> m_flashStart { 0.0 };
    String m_group;
    Canvas* m_downImage { nullptr };
    Canvas* m_upImage { nullptr };
};

} // namespace orvel
