#pragma once

#include "core/MessageHandler.h"
#include "core/String.h"
#include "media/MediaViewZoneSelectionChangeListener.h"
#include "core/Rectangle.h"

namespace orvel {

class Button;
class FloatingMessageView;
class MediaPlayerView;
class TextField;
class View;

// The small floating dialog in which a crop rectangle is drawn over the first item's picture
// (the zone of the player's media view) or typed into four fields that follow the zone.
// "Ok" tells the result handler with message -19 at once; it reads the rectangle with
// getCrop(). Main thread.
class MBSetCropController : public MessageHandler, public MediaViewZoneSelectionChangeListener {
public:
    static constexpr int cropAcceptedID = -19;

    MBSetCropController();
    ~MBSetCropController() override;
    MBSetCropController(const MBSetCropController&) = delete;
    MBSetCropController& operator=(const MBSetCropController&) = delete;

    // Shows the dialog in `root` with the picture of `path`; a rectangle that is not empty is
    // written into the fields and becomes the zone.
    virtual void show(View* root, String path, Rectangle rect);
    virtual Rectangle getCrop();
    void mediaViewZoneSelectionChanged() override;
    void handle(Message*) override;

    // Told of an accepted rectangle; not retained.
    MessageHandler* resultHandler { nullptr };

    FloatingMessageView* view { nullptr };
    MediaPlayerView* player { nullptr };
    TextField* xField { nullptr };
    TextField* yField { nullptr };
    TextField* wField { nullptr };
    TextField* hField { nullptr };
    Button* okButton { nullptr };
    Button* cancelButton { nullptr };

private:
    void buildDialog();
    void writeFields(const Rectangle& rect);
    void setZone(const Rectangle& rect);
    void hide();
};

} // namespace orvel
