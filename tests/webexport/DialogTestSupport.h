#pragma once

#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

#include <algorithm>
#include <initializer_list>

namespace orvel::gallery {

// A control reporting its value to its dialog, as a click or an edit does.
inline void press(MessageHandler* handler, Control* control)
{
    ControlMessage report(ControlValueChanged, control);
    handler->handle(&report);
}

// The export run's window, shown over `root` besides the dialogs `besides`, has come and gone.
inline bool runEnded(RootView* root, std::initializer_list<View*> besides)
{
    for (View* view : root->subViews()) {
        if (std::find(besides.begin(), besides.end(), view) == besides.end()
            && dynamic_cast<FloatingMessageView*>(view) && !dynamic_cast<FloatingQuickMessageView*>(view))
            return !view->isVisible();
    }
    return false;
}

} // namespace orvel::gallery
