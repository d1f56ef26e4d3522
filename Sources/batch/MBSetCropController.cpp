/*
 * Keeps a crop rectangle in step between a picture and four number fields. The zone of the
 * player's media view is the one stored copy: drawing changes it and the listener call rewrites
 * the fields, while typing goes through handle, which builds a new zone from the current one and
 * sets it. Ok and Cancel both hide the dialog, and only Ok sends a message to resultHandler, which
 * fetches the rectangle itself.
 */
#include "batch/MBSetCropController.h"

#include "batch/BatchDialogSupport.h"
#include "browser/MediaPlayerView.h"
#include "core/Message.h"
#include "media/Media.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "render/DefaultFont.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FrameFlags.h"
#include "ui/TextField.h"

#include <string>

namespace orvel {

namespace {

constexpr float dialogWidth = 460;
constexpr float dialogHeight = 420;
constexpr float playerTop = 30;
constexpr float playerBottom = 330;

// Cuts the fraction off instead of rounding: 12.9 becomes "12".
String integerText(float value) { return String(std::to_string(int(value)).c_str()); }

} // namespace

MBSetCropController::MBSetCropController() { buildDialog(); }

MBSetCropController::~MBSetCropController()
{
    // Cleared only while it still points here, so that a listener set by someone else is kept.
    if (player && player->mediaView && player->mediaView->zoneListener == this)
        player->mediaView->zoneListener = nullptr;
    if (view) {
        // The fields and buttons hold this object as their handler; they must forget it before it
        // goes, in case the view is still held elsewhere.
        view->setMessageHandlerSubViews(nullptr);
        view->unlink();
        view->release();
    }
}

void MBSetCropController::buildDialog()
{
    auto* dialog = new FloatingMessageView(true, 0, 36);
    // Matched by the release in the destructor.
    dialog->retain();
    dialog->setFrame({ 0, 0, dialogWidth, dialogHeight });
    dialog->setCaption(localized("Set Crop", "Rogner", "Crop auslesen"), orvel_LanguageAny);
    View* content = dialog->contentView;

    player = new MediaPlayerView(MediaPlayerViewSkinPane);
    player->setStringID("player");
    player->setFrame({ 10, playerTop, dialogWidth - 10, playerBottom });
    player->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    player->link(content);
    if (player->fullScreenButton)
        player->fullScreenButton->setVisible(false);
    player->mediaView->zoneSelectionEnabled = true;
    // From here a zone drawn by the user arrives in mediaViewZoneSelectionChanged.
    player->mediaView->zoneListener = this;

    float row = playerBottom + 12;
    dialog->addCaption(localized("Crop:", "Rogner:", "Crop"), { 10, row + 2, 60, row + 18 }, nullptr);
    struct Field {
        TextField** field;
        const char* id;
        String caption;
    };
    // Each row carries the address of a member, so the loop below can fill xField to hField.
    const Field fields[] = { { &xField, "x", String("X") }, { &yField, "y", String("Y") },
        { &wField, "w", localized("Width", "Largeur", "Breite") },
        { &hField, "h", localized("Height", "Hauteur ", "Höhe") } };
    // Each column takes 98 units: a 44 wide caption, a gap of 2, a 44 wide field and a gap of 8.
    // The fourth starts at 60 + 3 * 98 = 354 and its field ends at 444, inside the dialog width of
    // 460.
    float left = 60;
    for (const Field& entry : fields) {
        dialog->addCaption(entry.caption, { left, row + 2, left + 44, row + 18 }, nullptr);
        TextField* field = TextField::createTextField(
            content, { left + 46, row, left + 90, row + 20 }, GetDefaultFont(DefaultFontLarge), TextFieldSkinStandard, 0, this);
        field->setStringID(entry.id);
        // Leaving a field sends its number too, so a typed value counts without Return.
        field->editFlags = TextFieldSendOnReturn | TextFieldSendOnExit;
        *entry.field = field;
        left += 98;
    }
    xField->setTooltip(localized("Crop Horizontal Position", "Position horizontale du recadrage",
                           "Crop Horizontal Position"),
        orvel_LanguageAny);
    cancelButton = dialog->addButton(localized("Cancel", "Cancel", "Annulieren"),
        { dialogWidth - 180, dialogHeight - 30, dialogWidth - 100, dialogHeight - 10 }, this, 0, false, nullptr);
    cancelButton->setStringID("cancel");
    dialog->setCancelButton(cancelButton);
    okButton = dialog->addButton(localized("Ok", "Ok", "Anwenden"),
        { dialogWidth - 90, dialogHeight - 30, dialogWidth - 10, dialogHeight - 10 }, this, 0, true, nullptr);
    okButton->setStringID("ok");
    dialog->setVisible(false);
    view = dialog;
}

void MBSetCropController::show(View* root, String path, Rectangle rect)
{
    if (!view || !root)
        return;
    showDialogIn(view, root);
    // Both sides must be positive: a rectangle with left and right at 10 is empty, and the fields
    // keep their text.
    if (rect.left < rect.right && rect.top < rect.bottom)
        writeFields(rect);
    Media* media = MediaServer::server()->getMedia(path, 0);
    if (!media)
        return;
    setZone(rect);
    player->setMedia(media, nullptr);
    // Gives back the reference that getMedia returned; the early return above has none to give.
    media->release();
}

Rectangle MBSetCropController::getCrop() { return player->mediaView->zone; }

void MBSetCropController::writeFields(const Rectangle& rect)
{
    xField->setStringValue(integerText(rect.left), 0, false);
    yField->setStringValue(integerText(rect.top), 0, false);
    // The difference is cut, not the edges: left 10.6 and right 20.4 show X 10 and width 9.
    wField->setStringValue(integerText(rect.right - rect.left), 0, false);
    hField->setStringValue(integerText(rect.bottom - rect.top), 0, false);
}

void MBSetCropController::setZone(const Rectangle& rect)
{
    MediaView* mediaView = player->mediaView;
    mediaView->zone = rect;
    // Works from the zone just assigned, so it has to follow the assignment and precede the
    // refresh that shows the result.
    mediaView->setupSelectionZone();
    mediaView->refresh(false);
}

// The fields are written without reporting, so this does not come back through handle as typed
// input.
void MBSetCropController::mediaViewZoneSelectionChanged() { writeFields(getCrop()); }

void MBSetCropController::hide()
{
    // Takes the picture out of the player even when the dialog is already hidden.
    player->setMedia(nullptr, nullptr);
    if (view->isVisible())
        view->setVisible(false);
}

void MBSetCropController::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    // The id test above is what permits this unchecked cast.
    Control* sender = static_cast<ControlMessage*>(message)->control;
    if (!sender)
        return;
    Rectangle zone = getCrop();
    // Called only in the four field branches, so a button's text is never read as a number.
    auto typed = [sender] { return sender->stringValue(0).asInt(); };
    if (sender == xField) {
        // A new X moves the zone and keeps its width: with 10 to 50, typing 30 gives 30 to 70. Y
        // does the same with the height.
        int width = int(zone.right - zone.left);
        zone.left = float(typed());
        zone.right = zone.left + float(width);
    } else if (sender == yField) {
        int height = int(zone.bottom - zone.top);
        zone.top = float(typed());
        zone.bottom = zone.top + float(height);
    } else if (sender == wField) {
        // A new width moves the right edge alone: with left at 30, typing 20 puts right at 50.
        zone.right = zone.left + float(typed());
    } else if (sender == hField) {
        zone.bottom = zone.top + float(typed());
    } else if (sender == cancelButton) {
        hide();
        return;
    } else if (sender == okButton) {
        hide();
        // The message lives on the stack and is handled before this returns, so the receiver must
        // not keep its address.
        Message accepted(cropAcceptedID, nullptr);
        if (resultHandler)
            resultHandler->handle(&accepted);
        return;
    } else {
        return;
    }
    // The field keeps what was typed even when the view has to fit the zone into the picture.
    setZone(zone);
}

} // namespace orvel
