#include "ui/FloatingMessageView.h"

#include "core/RWLockGuards.h"
#include "core/Thread.h"
#include "platform/linux/Event.h"
#include "ui/Button.h"
#include "ui/RootView.h"

namespace orvel {

FloatingMessageView::FloatingMessageView(bool closeButton, float topGradientHeight, float bottomGradientHeight)
    : FloatingView(closeButton, topGradientHeight, bottomGradientHeight, 0)
{
}

FloatingMessageView::~FloatingMessageView()
{
    if (m_defaultButton)
        m_defaultButton->release();
}

Button* FloatingMessageView::addButton(const String& caption, Rectangle frame, MessageHandler* handler, int tag,
    bool isDefault, Font* buttonFont)
{
    Button* button = addContentButton(caption, frame, buttonFont, tag, handler);
    if (!button || !isDefault)
        return button;
    {
        WriteLockHold hold(button->controlLock());
        button->defaultLook = true;
    }
    button->refresh(false);
    button->retain();
    if (m_defaultButton)
        m_defaultButton->release();
    m_defaultButton = button;
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    if (RootView* root = rootView())
        root->setFirstResponder(this);
    return button;
}

void FloatingMessageView::close()
{
    unlink();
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

void FloatingMessageView::keyDown(const Event& event)
{
    if (event.key == "RETURN" || event.key == "ENTER") {
        Button* button = m_defaultButton;
        if (!button)
            return;
        bool pressable = false;
        {
            ReadLockHold structHold(structLock());
            for (View* up = button->superView(); up && !pressable; up = up->superView())
                pressable = up == this;
        }
        // A disabled button takes no click, and one no longer in the dialog is no answer.
        if (!pressable || !button->enabled)
            return;
        button->retain();
        button->simulateClick();
        Thread::sleep(defaultButtonFlashWait);
        button->sendValueChangedMsg();
        button->release();
    } else if (event.key == "ESCAPE") {
        if (closeButton)
            close();
    }
}

} // namespace orvel
