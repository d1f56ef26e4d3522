#pragma once

#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingView.h"

namespace orvel::test {

// The button of the panel's content view that carries the tag, or null.
inline Button* buttonTagged(FloatingView* panel, int tag)
{
    for (View* view : panel->contentView->subViews()) {
        if (view->tag() == tag)
            return dynamic_cast<Button*>(view);
    }
    return nullptr;
}

// What a completed click on the control reports to its handler.
inline void reportClick(MessageHandler* handler, Control* control)
{
    ControlMessage report(ControlValueChanged, control);
    handler->handle(&report);
}

} // namespace orvel::test
