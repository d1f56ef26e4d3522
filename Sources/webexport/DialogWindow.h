#pragma once

#include "render/DefaultFont.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "webexport/TranslatedText.h"

namespace orvel {

// The face of the dialogs' controls; a control without one draws no text.
inline Font* dialogFont() { return GetDefaultFont(DefaultFontLarge); }

// The floating window of one of the export's dialogs, with a close box, retained for the
// dialog that keeps it.
inline FloatingMessageView* makeDialogWindow(Rectangle frame, const TranslatedText& title)
{
    auto* window = new FloatingMessageView(true, 20, 36);
    window->retain();
    window->setFrame(frame);
    setTranslatedCaption(window, title);
    return window;
}

// Takes the window out of its tree and gives the dialog's reference back.
inline void dropDialogWindow(FloatingMessageView*& window)
{
    if (!window)
        return;
    window->unlink();
    window->release();
    window = nullptr;
}

// Links the window into `root` (out of any other tree first) and puts its top-left corner at
// (`left`, `top`), or centres it when `centred`; brings it to the front, visible.
inline void showDialogWindow(FloatingMessageView* window, RootView* root, bool centred, float left = 0, float top = 0)
{
    if (window->rootView() != root) {
        window->unlink();
        window->link(root);
    }
    Rectangle frame = window->frame();
    float width = frame.right - frame.left;
    float height = frame.bottom - frame.top;
    Rectangle area = root->frame();
    if (centred) {
        left = (area.right - area.left) / 2 - width / 2;
        top = (area.bottom - area.top) / 2 - height / 2;
    }
    window->setFrame({ left, top, left + width, top + height });
    window->moveToFront();
    window->setVisible(true);
}

} // namespace orvel
