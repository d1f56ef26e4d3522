/*
 * Implements the button's behaviour: its press state, exclusive groups, images, click flash, mouse
 * handling, copying and stored form. The mouse handlers settle the new state under the control
 * lock, then let it go before they report the value and redraw. A press on a raised group member
 * goes through setDown, which also raises its neighbours. Groups live in one process-wide table of
 * plain pointers, so a button has to leave its group before it is destroyed. Storing and loading
 * go through the fields in the same order and must change together.
 */
#include "ui/Button.h"

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/ColorStreaming.h"

#include <map>
#include <set>
#include <vector>

namespace orvel {

namespace {

class ButtonFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Button; }
};

ButtonFactory buttonFactory { "button", Button::classTypeAsID() };

// The mutual-exclusion groups: each name's buttons (not retained) in pointer order. Entries
// stay when their set empties. Immortal, like the other class-wide tables of the view tree:
// buttons are still released by the deletion thread while the process exits.
using ButtonGroups = std::map<String, std::set<Button*>, StringLess>;

ButtonGroups& mexcludeMap()
{
    static ButtonGroups& groups = *new ButtonGroups;
    return groups;
}

// Code that needs both locks takes the button's control lock first and this one second. Taking
// them the other way round could deadlock with setDown on another thread.
RWLock& mexcludeLock()
{
    static RWLock& lock = *new RWLock;
    return lock;
}

// Stored transforms outside the eight orientations would reach the renderer as garbage.
SimpleRenderTransform transformFromStored(int stored)
{
    return stored >= TransformNone && stored <= TransformFlipYRotate90CC ? SimpleRenderTransform(stored)
                                                                          : TransformNone;
}

// A palette index of 0 or more names the reference; -1, and an index the palette does not
// have, leave it as it is.
void readColorReference(Stream& stream, Color*& reference)
{
    int index = -1;
    stream >> index;
    if (Color* palette = UIIndexToDefaultColorPtr(index))
        reference = palette;
}

// A built-in image id, or null for -1 and for an id that names none.
Canvas* readImage(Stream& stream)
{
    int id = -1;
    stream >> id;
    return id >= 0 ? GetDefaultImage(DefaultImage(id)) : nullptr;
}

void replaceImage(Canvas*& slot, Canvas* image)
{
    // Retained before the old image is released: if both are the same image and the slot holds its
    // last reference, releasing first would destroy it. A null image empties the slot.
    if (image)
        image->retain();
    if (slot)
        slot->release();
    slot = image;
}

} // namespace

Button::Button()
{
    // The one value, at index 0, is what the press state is reported through.
    setNDoubleValues(1);
}

Button::~Button()
{
    // Also run by willBeDeleted; for the group, a second pass simply finds no pointer to erase.
    detach();
    if (m_downImage)
        m_downImage->release();
    if (m_upImage)
        m_upImage->release();
}

void Button::willBeDeleted()
{
    // Before any destructor runs, so that neither the render tick nor a group neighbour
    // reaches a button that is partly gone.
    detach();
    Control::willBeDeleted();
}

void Button::detach()
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    unlinkMutualExclusionGroup();
}

String Button::classTypeAsString()
{
    return "button";
}

String Button::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Button::typeAsID() const
{
    return classTypeAsID();
}

Button* Button::createButton(View* parent, Rectangle frame, const String& caption, Font* font, ButtonStyle style,
    bool toggle, bool visible, int tag, MessageHandler* handler)
{
    auto* button = new Button;
    button->setVisible(visible);
    {
        WriteLockHold hold(button->controlLock());
        button->style = style;
    }
    button->refresh(false);
    {
        WriteLockHold hold(button->controlLock());
        button->toggle = toggle;
    }
    button->refresh(false);
    button->setCaption(caption, orvel_LanguageAny);
    {
        WriteLockHold hold(button->controlLock());
        button->font = font;
    }
    button->setFrame(frame);
    button->setTag(tag);
    {
        WriteLockHold hold(button->controlLock());
        button->messageHandler = handler;
    }
    // Linked after everything is set, so the parent never holds a half-configured button.
    button->link(parent);
    return button;
}

// Groups.

void Button::setMutualExclusionGroup(const String& name)
{
    WriteLockHold hold(controlLock());
    // Must run while m_group still has the old name, since that name is how the old set is found.
    // Moving from "a" to "b" erases the pointer from "a" and then adds it to "b"; an empty name
    // only leaves. The call takes the control lock again, so that lock has to be re-entrant.
    unlinkMutualExclusionGroup();
    m_group = name;
    if (m_group.isEmpty())
        return;
    WriteLockHold groupHold(mexcludeLock());
    mexcludeMap()[m_group].insert(this);
}

// Removes the pointer from the set but leaves the name in m_group; only the setter changes that.
void Button::unlinkMutualExclusionGroup()
{
    WriteLockHold hold(controlLock());
    if (m_group.isEmpty())
        return;
    WriteLockHold groupHold(mexcludeLock());
    auto group = mexcludeMap().find(m_group);
    if (group != mexcludeMap().end())
        group->second.erase(this);
}

String Button::mutualExclusionGroup() const
{
    ReadLockHold hold(controlLock());
    return m_group;
}

// A lookup never adds an entry: that would change the map under a lock held for reading, and
// an empty entry answers every question as a missing one does.
Button* Button::findGroupDown(const String& name)
{
    ReadLockHold groupHold(mexcludeLock());
    auto group = mexcludeMap().find(name);
    if (group == mexcludeMap().end())
        return nullptr;
    // If several are down, the first in pointer order is returned, with no reference added for the
    // caller.
    for (Button* button : group->second) {
        if (button->isDown())
            return button;
    }
    return nullptr;
}

void Button::release()
{
    // The set holds no reference of its own, so the pointer is taken out before the call below
    // drops the last one.
    if (retainCount() == 1)
        unlinkMutualExclusionGroup();
    Control::release();
}

// Works in two steps: under the locks it sets its own state and collects the neighbours, then it
// raises them with no lock held. Each neighbour takes its own control lock and reports, and doing
// that under this button's lock could deadlock with a neighbour being pressed at the same moment.
void Button::setDown(bool down, bool send)
{
    std::vector<Button*> others;
    double value = 0.0;
    {
        WriteLockHold hold(controlLock());
        m_down = down;
        value = down ? downValue : upValue;
        if (down && isGrouped()) {
            ReadLockHold groupHold(mexcludeLock());
            auto group = mexcludeMap().find(m_group);
            if (group != mexcludeMap().end()) {
                for (Button* member : group->second) {
                    // The reference keeps the neighbour alive between leaving the group lock and
                    // the loop below.
                    if (member != this)
                        others.push_back(static_cast<Button*>(member->retain()));
                }
            }
        }
    }
    for (Button* other : others) {
        // Raising never enters the group branch, so the recursion stops after one level.
        // Neighbours report even when send is false, and before this button does: when B is
        // pressed while A is down, A's upValue goes out first and then B's downValue.
        other->setDown(false, true);
        other->release();
    }
    setDoubleValue(value, 0, send);
    refresh(false);
}

// Images.

void Button::setDownImage(Canvas* image)
{
    WriteLockHold hold(controlLock());
    replaceImage(m_downImage, image);
}

void Button::setUpImage(Canvas* image)
{
    WriteLockHold hold(controlLock());
    replaceImage(m_upImage, image);
}

Canvas* Button::downImage() const
{
    ReadLockHold hold(controlLock());
    return m_downImage;
}

Canvas* Button::upImage() const
{
    ReadLockHold hold(controlLock());
    return m_upImage;
}

// The click flash.

void Button::simulateClick()
{
    // Set before registering, because the first tick may come at once and would end the flash if
    // it still saw an old start time.
    m_flashStart = Timer::timeStamp();
    m_flash = true;
    ApplicationService::registerRenderThreadPeriodical(this);
    refresh(false);
}

void Button::renderThreadSpendTime()
{
    finishFlashIfDue(Timer::timeStamp());
}

void Button::finishFlashIfDue(double now)
{
    // A flash lasting exactly flashDuration goes on; the first tick beyond it stops the ticks and
    // redraws the button.
    if (now - m_flashStart.load() <= flashDuration)
        return;
    ApplicationService::unregisterRenderThreadPeriodical(this, false);
    m_flash = false;
    refresh(false);
}

// The mouse.

bool Button::handleMouseEvent(const Event& event)
{
    // Does not look at enabled: a press inside a disabled button is answered with true, and
    // leftMouseDown then ignores it.
    return event.type == LeftMouseDown && insideButton(float(event.localX), float(event.localY));
}

void Button::leftMouseDown(const Event& event)
{
    if (!enabled || !insideButton(float(event.localX), float(event.localY)))
        return;
    bool send = false;
    double value = 0.0;
    bool pressesUpGroupMember = false;
    {
        // Four cases. A raised group member is left to setDown. A group member already down stays
        // down and reports again. A toggle flips and reports. A plain button goes down and reports
        // only with sendOnPress.
        WriteLockHold hold(controlLock());
        if (isGrouped() && !m_down) {
            pressesUpGroupMember = true;
        } else {
            if (isGrouped()) {
                send = true;
            } else if (toggle) {
                m_down = !m_down;
                send = true;
            } else {
                m_down = true;
                send = sendOnPress;
            }
            value = m_down ? downValue : upValue;
        }
    }
    // Waits until the control lock is released, since setDown calls into the neighbours.
    if (pressesUpGroupMember) {
        setDown(true, true);
        return;
    }
    setDoubleValue(value, 0, send);
    refresh(false);
}

void Button::mouseDrag(const Event& event)
{
    if (!enabled)
        return;
    bool inside = insideButton(float(event.localX), float(event.localY));
    bool changed = false;
    {
        WriteLockHold hold(controlLock());
        // Toggles and group members settled their state on the press, so dragging does not change
        // them. A plain button rises when the pointer leaves and goes down again when it returns,
        // without reporting.
        if (toggle || isGrouped())
            return;
        changed = m_down != inside;
        m_down = inside;
    }
    if (changed)
        refresh(false);
}

// Where the button comes up does not matter: the last drag decided whether it was inside.
void Button::leftMouseUp(const Event&)
{
    if (!enabled)
        return;
    bool send = false;
    double value = 0.0;
    {
        WriteLockHold hold(controlLock());
        if (toggle || isGrouped())
            return;
        // With sendOnPress the release always reports, so each press is matched by a release.
        // Otherwise the click counts only if the button is still down. With downValue 1 and
        // upValue 0, a plain click sets 1 silently and sends 0 on release.
        send = sendOnPress || m_down;
        m_down = false;
        value = upValue;
    }
    setDoubleValue(value, 0, send);
    refresh(false);
}

// Copies and the two serialised forms.

Object* Button::clone() const
{
    auto* copy = new Button;
    copyTo(copy);
    return copy;
}

void Button::copyTo(View* target) const
{
    Control::copyTo(target);
    auto* button = dynamic_cast<Button*>(target);
    if (!button)
        return;
    ReadLockHold hold(controlLock());
    // The copy joins the same group and so becomes a neighbour of its source.
    button->setMutualExclusionGroup(m_group);
    {
        WriteLockHold targetHold(button->controlLock());
        button->style = style;
        button->downValue = downValue;
        button->upValue = upValue;
        button->darkLook = darkLook;
        button->defaultLook = defaultLook;
        button->relaxedLook = relaxedLook;
        // Written directly, since setDown on the copy would raise the source, its neighbour in the
        // group.
        button->m_down = m_down.load();
        button->toggle = toggle;
        button->sendOnPress = sendOnPress;
        button->skin = skin;
        button->swatchRing = swatchRing;
        button->pressedImageAlpha = pressedImageAlpha;
        button->imageTransform = imageTransform;
        button->imageColor = imageColor;
        button->imageAddColor = imageAddColor;
        button->swatchColor = swatchColor;
        button->imageColorRef = imageColorRef;
        button->imageAddColorRef = imageAddColorRef;
        button->swatchColorRef = swatchColorRef;
    }
    // Through the setters, so that the copy holds its own references to the images.
    button->setDownImage(m_downImage);
    button->setUpImage(m_upImage);
    WriteLockHold targetHold(button->controlLock());
    button->imageOffsetX = imageOffsetX;
    button->imageOffsetY = imageOffsetY;
}

void Button::serializeView(Stream& stream, int version) const
{
    Control::serializeView(stream, version);
    ReadLockHold hold(controlLock());
    stream << int(style) << m_group;
    stream << darkLook << defaultLook << relaxedLook << m_down.load();
    stream << toggle << sendOnPress;
    stream << skin;
    stream << downValue << upValue;
    stream << swatchRing;
    stream << pressedImageAlpha;
    stream << int(imageTransform);
    writeColor(stream, imageColor);
    writeColor(stream, imageAddColor);
    writeColor(stream, swatchColor);
    stream << UIDefaultColorPtrToIndex(imageColorRef) << UIDefaultColorPtrToIndex(imageAddColorRef)
           << UIDefaultColorPtrToIndex(swatchColorRef);
    // Only built-in images can be stored; any other becomes -1 and reads back as none.
    stream << CanvasToDefaultImageIndex(m_downImage) << CanvasToDefaultImageIndex(m_upImage);
    stream << imageOffsetX << imageOffsetY;
}

void Button::deserializeView(Stream& stream, int version)
{
    Control::deserializeView(stream, version);
    // Held for writing, not reading: every field below is written while drawing may read.
    WriteLockHold hold(controlLock());
    // Enums and the atomic press flag are read into plain locals first and then converted.
    int storedStyle = 0;
    String group;
    stream >> storedStyle >> group;
    style = ButtonStyle(storedStyle);
    bool storedDown = false;
    stream >> darkLook >> defaultLook >> relaxedLook >> storedDown;
    // As stored: going through setDown would release the group and report.
    m_down = storedDown;
    stream >> toggle >> sendOnPress;
    stream >> skin;
    stream >> downValue >> upValue;
    stream >> swatchRing;
    stream >> pressedImageAlpha;
    int storedTransform = 0;
    stream >> storedTransform;
    imageTransform = transformFromStored(storedTransform);
    readColor(stream, imageColor);
    readColor(stream, imageAddColor);
    readColor(stream, swatchColor);
    readColorReference(stream, imageColorRef);
    readColorReference(stream, imageAddColorRef);
    readColorReference(stream, swatchColorRef);
    Canvas* downBuiltIn = readImage(stream);
    Canvas* upBuiltIn = readImage(stream);
    stream >> imageOffsetX >> imageOffsetY;
    // Joining a group and taking image references reach beyond this object, so they wait until the
    // whole record has been read.
    if (stream.hasFailed())
        return;
    setMutualExclusionGroup(group);
    // Passing null to the setter would clear the slot; skipping it leaves the image the button
    // already has.
    if (downBuiltIn)
        setDownImage(downBuiltIn);
    if (upBuiltIn)
        setUpImage(upBuiltIn);
}

} // namespace orvel
