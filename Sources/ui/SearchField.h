#pragma once

#include "platform/linux/MenuItem.h"
#include "ui/TextField.h"

#include <vector>

namespace orvel {

class Button;
class MessageHandler;
class PullDownMenu;

// The text field of search boxes: a rounded background with a search glyph at the left,
// optionally a menu of search options over the glyph and an arrow button at the right end.
// It has no type of its own: it is saved, read back and cloned as a TextField.
class SearchField : public TextField {
public:
    SearchField();

    void drawBackground(RenderContext*, Rectangle r) override;
    // Makes the options menu on the first call; every call gives it the items. The caller
    // sets its message handler. Not retained for the caller.
    PullDownMenu* installPullDownMenu(const std::vector<MenuItem>& items);
    // Makes the arrow button on the first call, later shows it again; its tag and handler
    // stay those of the first call. Not retained for the caller.
    Button* installNextArrow(int tag, MessageHandler* handler);

    // Sub-views of the field; null until installed.
    PullDownMenu* optionsMenu { nullptr };
    Button* nextArrowButton { nullptr };
};

} // namespace orvel
