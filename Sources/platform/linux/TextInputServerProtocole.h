#pragma once

namespace orvel {

class TextInputClientProtocole;

// The window's side of text editing: while a client is set, keys go to the input method and
// reach the client as text and editing commands instead of key events.
class TextInputServerProtocole {
public:
    virtual ~TextInputServerProtocole() = default;

    virtual void startTextEdit(TextInputClientProtocole* client) = 0;
    virtual void endTextEdit() = 0;
};

} // namespace orvel
