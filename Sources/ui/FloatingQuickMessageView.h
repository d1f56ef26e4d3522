#pragma once

#include "ui/FloatingMessageView.h"

namespace orvel {

// A message box with a title, a text and an "Ok" button, centred in the view it is shown in.
// The text wraps, and the box grows to hold all its lines, kept inside the view. Made with
// `new` and forgotten: it links itself into the parent at once, and "Ok", its close icon or ESCAPE unlinks it, which lets it go. May be made on any thread: the
// view operations take the tree's locks.
class FloatingQuickMessageView : public FloatingMessageView {
public:
    FloatingQuickMessageView(const String& title, const String& text, View* parent);
    ~FloatingQuickMessageView() override;

    static constexpr float width = 514;
    // The height for a text of one line.
    static constexpr float height = 167;
};

} // namespace orvel
