#pragma once

#include "ui/FloatingView.h"

namespace orvel {

class Button;
class Font;

// The base of the dialogs: a floating panel whose buttons report to the handlers their
// builder names, with one default button that RETURN and ENTER press and ESCAPE closing a
// dialog that has a close icon. A dialog never blocks: it is linked into its window and the
// answer comes later as the pressed button's value report. Closing takes the dialog out of
// the tree, which drops the tree's reference. Main thread.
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

    // Unlinks the dialog.
    void close() override;
    // A completed click on a close button closes the dialog through close().
    void handle(Message*) override;
    bool canBecomeFirstResponder() override;
    // RETURN and ENTER press the default button, ESCAPE closes a dialog with a close icon;
    // every other key stops here.
    void keyDown(const Event&) override;

    // Null when there is none; not retained for the caller.
    Button* defaultButton() const { return m_defaultButton; }

private:
    // Held with a reference, so that a button a subclass took away is never reached.
    Button* m_defaultButton { nullptr };
};

} // namespace orvel
