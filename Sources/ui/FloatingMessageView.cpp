#include "ui/FloatingMessageView.h"

#include "core/RWLockGuards.h"
#include "core/Thread.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "ui/Button.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <algorithm>
#include <type_traits>

namespace orvel {

namespace {

template<typename Held>
void replaceHeld(Held*& held, std::type_identity_t<Held>* button)
{
    if (button)
        button->retain();
    if (held)
        held->release();
    held = button;
}

// Shown in the root's tree: the view and each view above it visible. Under structLock().
bool isShownIn(View* view, RootView* root)
{
    if (!view || view->rootView() != root)
        return false;
    for (View* up = view; up; up = up->superView()) {
        if (!up->isVisible())
            return false;
    }
    return true;
}

// The controls that a dialog focuses while it keeps the keyboard itself, so that a click on
// one leaves the keyboard where it was.
Control* dialogFocusable(View* view)
{
    if (auto* button = dynamic_cast<Button*>(view))
        return button->style <= ButtonStylePillContinued ? button : nullptr;
    return dynamic_cast<PopupButton*>(view);
}

bool takesFocus(View* view)
{
    if (Control* control = dialogFocusable(view))
        return control->enabled;
    return view->canBecomeFirstResponder();
}

// Depth first, below `view`, the shown views that TAB reaches. Under structLock().
void collectFocusable(View* view, std::vector<View*>& found)
{
    for (View* sub : view->subViews()) {
        if (!sub->isVisible())
            continue;
        if (takesFocus(sub))
            found.push_back(sub);
        else
            collectFocusable(sub, found);
    }
}

// Top to bottom, then left to right, as the dialog reads.
bool readsBefore(View* a, View* b)
{
    Rectangle ra = a->absRect();
    Rectangle rb = b->absRect();
    if (ra.top != rb.top)
        return ra.top < rb.top;
    return ra.left < rb.left;
}

bool isNamed(const Event& event, const char* name)
{
    return event.key == name;
}

} // namespace

FloatingMessageView::FloatingMessageView(bool closeButton, float topGradientHeight, float bottomGradientHeight)
    : FloatingView(closeButton, topGradientHeight, bottomGradientHeight, 0)
{
    // A dialog is read, not seen through: the text of the pane behind must not show in its
    // empty parts.
    WriteLockHold hold(boxLock());
    opaqueBody = true;
}

FloatingMessageView::~FloatingMessageView()
{
    replaceHeld(m_defaultButton, nullptr);
    replaceHeld(m_cancelButton, nullptr);
    replaceHeld(m_focused, nullptr);
    if (m_keyboardOwner)
        m_keyboardOwner->release();
}

Button* FloatingMessageView::addButton(const String& caption, Rectangle frame, MessageHandler* handler, int tag,
    bool isDefault, Font* buttonFont)
{
    Button* button = addContentButton(caption, frame, buttonFont, tag, handler);
    if (button && isDefault)
        setDefaultButton(button);
    return button;
}

void FloatingMessageView::setDefaultButton(Button* button)
{
    if (!button)
        return;
    {
        WriteLockHold hold(button->controlLock());
        button->defaultLook = true;
    }
    button->refresh(false);
    // A focus that sat on the old default moves to the new one.
    if (m_focused && m_focused == m_defaultButton) {
        showFocusRing(false);
        replaceHeld(m_focused, nullptr);
    }
    replaceHeld(m_defaultButton, button);
    takeKeyboard();
}

Button* FloatingMessageView::addCloseButton(const String& caption, Rectangle frame, Font* buttonFont)
{
    Button* button = FloatingView::addCloseButton(caption, frame, buttonFont);
    if (button && !m_cancelButton) {
        replaceHeld(m_cancelButton, button);
        takeKeyboardWhenShown();
    }
    return button;
}

void FloatingMessageView::setCancelButton(Button* button)
{
    replaceHeld(m_cancelButton, button);
    m_asksForAnswer = true;
    takeKeyboardWhenShown();
}

void FloatingMessageView::takeKeyboardWhenShown()
{
    bool shown = false;
    {
        ReadLockHold structHold(structLock());
        shown = isShownIn(this, rootView());
    }
    if (shown && holdsWindowKeys())
        takeKeyboard();
}

void FloatingMessageView::takeKeyboard()
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    RootView* root = rootView();
    if (!root)
        return;
    View* owner = root->firstResponder();
    if (!owner || !owner->isWithin(this)) {
        if (owner)
            owner->retain();
        if (m_keyboardOwner)
            m_keyboardOwner->release();
        m_keyboardOwner = owner;
    }
    if (owner == this)
        settleFocus();
    else
        root->setFirstResponder(this);
}

// The keyboard goes back to its owner when the dialog had it, and the owner is still shown.
void FloatingMessageView::giveKeyboardBack()
{
    View* owner = m_keyboardOwner;
    m_keyboardOwner = nullptr;
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        RootView* root = rootView();
        if (root && root->firstResponder() && root->firstResponder()->isWithin(this))
            root->setFirstResponder(isShownIn(owner, root) ? owner : nullptr);
    }
    if (owner)
        owner->release();
}

void FloatingMessageView::close()
{
    unlink();
}

void FloatingMessageView::link(View* parent)
{
    FloatingView::link(parent);
    keepInsideSuperView();
    takeKeyboardWhenShown();
}

void FloatingMessageView::unlink()
{
    giveKeyboardBack();
    FloatingView::unlink();
}

void FloatingMessageView::setVisible(bool visible)
{
    bool wasVisible = isVisible();
    if (!visible && wasVisible)
        giveKeyboardBack();
    FloatingView::setVisible(visible);
    if (visible && !wasVisible) {
        // The window may have shrunk since the dialog was placed.
        keepInsideSuperView();
        takeKeyboardWhenShown();
    }
}

void FloatingMessageView::handle(Message* message)
{
    if (isCloseClick(message))
        close();
}

bool FloatingMessageView::canBecomeFirstResponder()
{
    return true;
}

void FloatingMessageView::enterFirstResponder()
{
    FloatingView::enterFirstResponder();
    settleFocus();
}

// The focus stays where it was; else it goes to the default button, else to a notice's
// acknowledgement. Among answers of equal weight none is chosen for the user.
void FloatingMessageView::settleFocus()
{
    if (!m_focused || !pressable(m_focused)) {
        Button* first = pressable(m_defaultButton) ? m_defaultButton : nullptr;
        if (!first && !m_asksForAnswer && pressable(m_cancelButton))
            first = m_cancelButton;
        replaceHeld(m_focused, static_cast<Control*>(first));
    }
    showFocusRing(true);
}

void FloatingMessageView::exitFirstResponder()
{
    showFocusRing(false);
    FloatingView::exitFirstResponder();
}

void FloatingMessageView::showFocusRing(bool shown)
{
    if (!m_focused)
        return;
    {
        WriteLockHold hold(m_focused->controlLock());
        if (m_focused->focusLook == shown)
            return;
        m_focused->focusLook = shown;
    }
    m_focused->refresh(false);
}

bool FloatingMessageView::holdsWindowKeys()
{
    return isVisible() && (shownInside(m_defaultButton) || shownInside(m_cancelButton) || shownInside(closeButton));
}

bool FloatingMessageView::shownInside(View* view)
{
    if (!view)
        return false;
    ReadLockHold structHold(structLock());
    if (!view->isWithin(this))
        return false;
    for (View* up = view; up && up != this; up = up->superView()) {
        if (!up->isVisible())
            return false;
    }
    return true;
}

std::vector<View*> FloatingMessageView::focusChain()
{
    std::vector<View*> chain;
    {
        ReadLockHold structHold(structLock());
        if (contentView)
            collectFocusable(contentView, chain);
    }
    std::stable_sort(chain.begin(), chain.end(), readsBefore);
    return chain;
}

void FloatingMessageView::moveFocus(bool forward)
{
    std::vector<View*> chain = focusChain();
    if (chain.empty())
        return;
    View* current = nullptr;
    {
        ReadLockHold structHold(structLock());
        RootView* root = rootView();
        View* responder = root ? root->firstResponder() : nullptr;
        current = responder == this ? m_focused : responder;
    }
    auto at = std::find(chain.begin(), chain.end(), current);
    size_t count = chain.size();
    size_t next = 0;
    if (at == chain.end())
        next = forward ? 0 : count - 1;
    else
        next = (size_t(at - chain.begin()) + (forward ? 1 : count - 1)) % count;
    focus(chain[next]);
}

// A button or pop-up is focused with the dialog keeping the keyboard; any other view takes it.
void FloatingMessageView::focus(View* view)
{
    Control* button = dialogFocusable(view);
    showFocusRing(false);
    if (button)
        replaceHeld(m_focused, button);
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    RootView* root = rootView();
    if (!root)
        return;
    if (button && root->firstResponder() == this)
        showFocusRing(true);
    else
        root->setFirstResponder(button ? static_cast<View*>(this) : view);
    // A field reached from the keys is typed over, as on every desktop: "5" typed into a
    // counter holding "1" gives 5, not 51.
    if (auto* field = dynamic_cast<TextField*>(view); field && root->firstResponder() == field)
        field->selectAll();
}

bool FloatingMessageView::pressable(Control* button)
{
    if (!button || !button->enabled)
        return false;
    ReadLockHold structHold(structLock());
    return button->isWithin(this) && isShownIn(button, rootView());
}

void FloatingMessageView::press(Button* button)
{
    if (!pressable(button))
        return;
    button->retain();
    bool grouped = false;
    bool toggles = false;
    {
        ReadLockHold hold(button->controlLock());
        grouped = !button->mutualExclusionGroup().isEmpty();
        toggles = button->toggle;
    }
    // As a click does: a radio button goes down, a check box changes.
    if (grouped) {
        button->setDown(true, true);
    } else if (toggles) {
        button->setDown(!button->isDown(), true);
    } else {
        button->simulateClick();
        Thread::sleep(defaultButtonFlashWait);
        button->sendValueChangedMsg();
    }
    button->release();
}

// A focused push button takes RETURN; a focused check box, radio or pop-up leaves it to the
// default button.
void FloatingMessageView::pressReturnButton()
{
    Button* focused = focusedButton();
    bool focusedPush = false;
    if (focused && pressable(focused)) {
        ReadLockHold hold(focused->controlLock());
        focusedPush = !focused->toggle && focused->mutualExclusionGroup().isEmpty();
    }
    bool dialogHasKeys = false;
    {
        ReadLockHold structHold(structLock());
        RootView* root = rootView();
        dialogHasKeys = root && root->firstResponder() == this;
    }
    press(focusedPush && dialogHasKeys ? focused : m_defaultButton);
}

void FloatingMessageView::pressCancelButton()
{
    if (m_cancelButton)
        press(m_cancelButton);
    else if (closeButton)
        close();
}

bool FloatingMessageView::dialogNavigationKey(const Event& event)
{
    if (!holdsWindowKeys())
        return false;
    View* responder = nullptr;
    {
        ReadLockHold structHold(structLock());
        RootView* root = rootView();
        responder = root ? root->firstResponder() : nullptr;
        if (responder)
            responder->retain();
    }
    // An input method's composition ends with its own keys.
    auto* field = dynamic_cast<TextField*>(responder);
    bool composing = field && field->hasMarkedText();
    if (responder)
        responder->release();
    if (composing)
        return false;
    if (isNamed(event, "TAB")) {
        moveFocus(!(event.modifiers & ShiftModifiers));
        return true;
    }
    // Without a default button, RETURN is the field's or the list's own (ending a rename).
    if ((isNamed(event, "RETURN") || isNamed(event, "ENTER")) && m_defaultButton) {
        pressReturnButton();
        return true;
    }
    if (isNamed(event, "ESCAPE")) {
        pressCancelButton();
        return true;
    }
    return false;
}

void FloatingMessageView::handleMenuMessage(int id)
{
    if (!holdsWindowKeys() || id == ApplicationService::quitCommand)
        FloatingView::handleMenuMessage(id);
}

void FloatingMessageView::updateMenuItem(MenuItem* item)
{
    if (!holdsWindowKeys() || item->menuID == ApplicationService::quitCommand)
        FloatingView::updateMenuItem(item);
}

void FloatingMessageView::keyDown(const Event& event)
{
    if (isNamed(event, "RETURN") || isNamed(event, "ENTER")) {
        pressReturnButton();
    } else if (isNamed(event, "ESCAPE")) {
        pressCancelButton();
    } else if (isNamed(event, "TAB")) {
        moveFocus(!(event.modifiers & ShiftModifiers));
    } else if (auto* popup = dynamic_cast<PopupButton*>(m_focused)) {
        // SPACE and the vertical arrows open a focused pop-up; its list then takes the keys.
        if ((event.key == " " || isNamed(event, "DOWNARROW") || isNamed(event, "UPARROW")) && pressable(popup))
            popup->openFromKeyboard();
    } else if (event.key == " ") {
        press(focusedButton());
    }
}

Button* FloatingMessageView::focusedButton() const
{
    return dynamic_cast<Button*>(m_focused);
}

} // namespace orvel
