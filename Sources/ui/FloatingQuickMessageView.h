#pragma once

#include "ui/FloatingMessageView.h"

namespace orvel {

// A message box with a title, one line of text and an "Ok" button, centred in the view it is
// shown in. Made with `new` and forgotten: it links itself into the parent at once, and
// "Ok", its close icon or ESCAPE unlinks it, which lets it go. May be made on any thread: the
// view operations take the tree's locks.
class FloatingQuickMessageView : public FloatingMessageView {
public:
    FloatingQuickMessageView(const String& title, const String& text, View* parent);
    ~FloatingQuickMessageView() override;

    static constexpr float width = 514;
    static constexpr float height = 167;
};

} // namespace orvel
