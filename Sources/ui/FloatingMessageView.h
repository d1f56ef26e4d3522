#pragma once

#include "ui/FloatingView.h"

#include <vector>

namespace orvel {

class Button;
class Control;
class Font;

// The base of the dialogs: a floating panel whose buttons report to the handlers their
// builder names, with one default button and one cancel (escape) button. A dialog never blocks:
// it is linked into its window and the answer comes later as the pressed button's value
// report. Closing takes the dialog out of the tree, which drops the tree's reference.
//
// A dialog or notice with a default, cancel or close button or a close icon shown waits for an
// answer: while it is shown it takes every key, press and command of its window but Quit; a
// progress window, whose only button stops its job, leaves the window usable. RETURN and ENTER
// press the focused push button, else the default one; ESCAPE presses the cancel button (the
// first close button, unless one is named), else closes a dialog that has a close icon; TAB and
// Shift+TAB move the focus among its buttons, pop-up buttons, fields and lists, in reading
// order; SPACE presses the focused button, which is drawn with a ring; SPACE, DOWN and UP open
// the focused pop-up button's list, whose keys then choose. The focus starts on the default button, or on
// a notice's only answer; a dialog without either starts with none, so that RETURN presses
// nothing until the user has chosen. When the dialog hides or leaves the tree, the keyboard goes
// back to the view that had it before. Main thread.
class FloatingMessageView : public FloatingView {
public:
    // How long RETURN keeps the main thread waiting, so that the default button's click
    // flash shows before the answer is acted on.
    static constexpr double defaultButtonFlashWait = 0.3;

    FloatingMessageView(bool closeButton, float topGradientHeight, float bottomGradientHeight);
    ~FloatingMessageView() override;

    // A push button in the content view reporting to handler with the tag; the tree owns
    // it. A default button is drawn as such, replaces any earlier default button and makes
    // the dialog the first responder, so that it takes the keys at once.
    virtual Button* addButton(const String& caption, Rectangle frame, MessageHandler* handler, int tag,
        bool isDefault, Font* font);
    // Draws the button as the default one, which RETURN presses, and takes the keys.
    void setDefaultButton(Button*);
    // The first close button made is also the cancel button, which a notice's OK is.
    Button* addCloseButton(const String& caption, Rectangle frame, Font* font) override;
    // The button ESCAPE presses, which makes the dialog ask for an answer; null leaves ESCAPE
    // to the close icon.
    void setCancelButton(Button*);

    // Makes the dialog the first responder, remembering who had the keyboard, so that it gets
    // it back when the dialog goes.
    void takeKeyboard();
    // The same, once it waits for an answer in a window.
    void takeKeyboardWhenShown();

    // Unlinks the dialog.
    void close() override;
    void link(View* parent) override;
    void unlink() override;
    void setVisible(bool) override;
    // A completed click on a close button closes the dialog through close().
    void handle(Message*) override;
    bool canBecomeFirstResponder() override;
    void enterFirstResponder() override;
    void exitFirstResponder() override;
    // Subclasses that ask without such buttons answer true while shown.
    bool holdsWindowKeys() override;
    bool dialogNavigationKey(const Event&) override;
    // Commands go no further than a dialog that waits for an answer, but Quit.
    void handleMenuMessage(int id) override;
    void updateMenuItem(MenuItem*) override;
    // The dialog's keys; every other key stops here.
    void keyDown(const Event&) override;

    // Null when there is none; not retained for the caller.
    Button* defaultButton() const { return m_defaultButton; }
    Button* cancelButton() const { return m_cancelButton; }
    // The button drawn with the keyboard focus, or null; not retained for the caller.
    Button* focusedButton() const;
    // The button or pop-up button drawn with the keyboard focus, or null; not retained.
    Control* focusedControl() const { return m_focused; }

    // The views TAB reaches, in reading order: enabled buttons and the views that take the
    // keyboard, shown, inside the content view.
    std::vector<View*> focusChain();
    // Moves the focus by one step along the chain, wrapping around.
    void moveFocus(bool forward);

private:
    void focus(View*);
    void settleFocus();
    void showFocusRing(bool shown);
    // Flashes a push button and reports it as a click does; toggles a toggle button.
    void press(Button*);
    void pressReturnButton();
    void pressCancelButton();
    // Whether the button is still in the dialog and takes clicks.
    bool pressable(Control*);
    // Whether the view is in the dialog, it and every view up to the dialog visible.
    bool shownInside(View*);
    void giveKeyboardBack();

    // Each held with a reference, so that a button a subclass took away is never reached.
    Button* m_defaultButton { nullptr };
    Button* m_cancelButton { nullptr };
    Control* m_focused { nullptr };
    // A cancel button was named: the dialog asks for an answer, not only to be acknowledged,
    // and its focus does not start on that button.
    bool m_asksForAnswer { false };
    // Who had the keyboard before the dialog took it; retained.
    View* m_keyboardOwner { nullptr };
};

} // namespace orvel
