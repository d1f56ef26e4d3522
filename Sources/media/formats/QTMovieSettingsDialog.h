#pragma once

#include "core/MessageHandler.h"
#include "core/String.h"

namespace orvel {

class Button;
class FloatingMessageView;
class MediaAbstractOptions;
class PopupButton;
class RootView;
class Slider;
class TextField;

// The settings of a movie format, chosen over what FFmpeg offers: for export the codec, the
// quality, the frame rate, the frame size and the sound; for conversion the quality and the
// largest frame size. The dialog floats in its window and waits for nobody: "Ok" sends the
// settings to the handler as a MovieSettingsMessage, "Cancel" sends nothing; either way the
// dialog goes. Main thread.
class QTMovieSettingsDialog : public MessageHandler {
public:
    // The dialog, open in `root`, starting from `current` when it holds settings of its kind.
    static QTMovieSettingsDialog* open(RootView* root, String format, bool conversion, MediaAbstractOptions* current,
        MessageHandler* handler);

    void handle(Message*) override;
    // New settings from the controls, one reference for the caller.
    MediaAbstractOptions* makeOptions() const;

    FloatingMessageView* view { nullptr };
    PopupButton* codec { nullptr };
    Slider* quality { nullptr };
    TextField* frameRate { nullptr };
    TextField* width { nullptr };
    TextField* height { nullptr };
    Button* sound { nullptr };
    Button* okButton { nullptr };
    Button* cancelButton { nullptr };

private:
    QTMovieSettingsDialog(String format, bool conversion, MessageHandler* handler);
    ~QTMovieSettingsDialog() override;
    void build(MediaAbstractOptions* current);
    void close();

    String m_format;
    bool m_conversion;
    MessageHandler* m_handler;
};

} // namespace orvel
