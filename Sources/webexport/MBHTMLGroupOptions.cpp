/*
 * Builds and runs the dialog that edits a group's alternative name and picture for web export.
 * showFor copies the group's values into the controls, and handle carries each later edit back to
 * the group through changeCatalogue. There is no separate save step, so closing the dialog only
 * clears the picture and hides the window.
 */
#include "webexport/MBHTMLGroupOptions.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlColumn.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/TextField.h"
#include "webexport/DialogWindow.h"
#include "webexport/TranslatedText.h"

#include <mutex>

namespace orvel {

MBHTMLGroupOptions* MBHTMLGroupOptions::sharedController()
{
    static MBHTMLGroupOptions* shared = nullptr;
    static std::mutex making;
    // The lock covers both the test and the creation, so two threads calling at once still get the
    // same dialog.
    std::lock_guard<std::mutex> hold(making);
    if (!shared)
        shared = new MBHTMLGroupOptions;
    return shared;
}

MBHTMLGroupOptions::MBHTMLGroupOptions()
    : WebOptionsDialog(504, 319, "Group Web Export Options", "Options d'exportation web du groupe",
        "Web-Export-Optionen der Gruppe")
{
    FloatingMessageView* window = m_window;
    View* content = window->contentView;
    setTranslatedCaption(window->addCaption(String("Group"), { 2, 36, 153, 49 }, nullptr), { "Group", "Groupe", "Gruppe" });
    groupName = window->addCaption(String(), { 177, 36, 349, 49 }, nullptr);
    setTranslatedCaption(window->addCaption(String("Alternative Name"), { 2, 62, 153, 75 }, nullptr),
        { "Alternative Name", "Autre nom", "Alternativer Name" });
    altName = TextField::createTextField(content, { 176, 58, 386, 78 }, dialogFont(), TextFieldSkinStandard, 0, this);
    setTranslatedCaption(window->addCaption(String("Custom Image"), { 2, 144, 155, 164 }, nullptr),
        { "Custom Image", "Image choisie", "Eigenes Bild" });
    auto* box = new View;
    // The frame gives left, top, right and bottom, so the picture box is 283 - 175 = 108 wide and
    // 190 - 116 = 74 high.
    box->setFrame({ 175, 116, 283, 190 });
    box->link(content);
    mediaView = addMediaView(box, fittedFlags);
    setCurrentClip = window->addButton(String("Pick Selected Image"), { 297, 130, 431, 151 }, this, 0, false, nullptr);
    setTranslatedCaption(setCurrentClip, { "Pick Selected Image", "Prendre l'image choisie", "Gewähltes Bild nehmen" });
    // Must follow the translated caption, whose length differs between languages.
    widenToCaption(setCurrentClip);
    removeImage = window->addButton(String("Remove"), { 297, 158, 431, 178 }, this, 0, false, nullptr);
    setTranslatedCaption(removeImage, { "Remove", "Retirer", "Entfernen" });
    closeButton = window->addButton(String("Close"), { 345, 236, 445, 256 }, this, 0, true, nullptr);
    window->setCancelButton(closeButton);
    setTranslatedCaption(closeButton, { "Close", "Fermer", "Schließen" });
}

MediaBrowserGroup* MBHTMLGroupOptions::group() const
{
    // The cast is unchecked: it relies on showFor handing showWindow a MediaBrowserGroup as the
    // record.
    return static_cast<MediaBrowserGroup*>(m_record);
}

void MBHTMLGroupOptions::showFor(
    GallerySources* sources, MediaBrowserLibrary* catalogue, MediaBrowserGroup* shown, RootView* root)
{
    if (!catalogue || !shown)
        return;
    showWindow(sources, catalogue, shown, root);
    catalogue->lock(false);
    groupName->setCaption(shown->name, orvel_LanguageAny);
    altName->setStringValue(shown->altName, 0, false);
    // The path is worked out while the catalogue is locked, but the picture is displayed only
    // after the unlock, so the lock isn't held meanwhile.
    String path = pathOf(shown->altImage);
    catalogue->unlock(false);
    displayMedia(path);
}

void MBHTMLGroupOptions::hide()
{
    displayMedia(String());
    WebOptionsDialog::hide();
}

// An empty path stands for no picture; hide and the remove button use it to clear the view.
void MBHTMLGroupOptions::displayMedia(const String& path)
{
    displayPath(mediaView, path);
}

void MBHTMLGroupOptions::handle(Message* message)
{
    if (!message || message->id() != ControlMessage::controlActionID || !m_record)
        return;
    // The cast depends on the message id having been checked above.
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (control == closeButton) {
        hide();
    } else if (control == altName) {
        String name = altName->text();
        // The lambda captures the local name by reference, so it must run before changeCatalogue
        // returns.
        changeCatalogue([&] { group()->altName = name; });
    } else if (control == setCurrentClip) {
        // Only the first image counts: with a movie, image A and image B selected, A is taken.
        // Without an image, the group keeps its current picture.
        for (MediaBrowserFile* item : selectedItems()) {
            if (item->mediaType != imageType)
                continue;
            int id = item->urlID();
            changeCatalogue([&] { group()->altImage = id; });
            displayMedia(item->url());
            break;
        }
    } else if (control == removeImage) {
        // -1 replaces the file id to mark that no picture is chosen.
        changeCatalogue([&] { group()->altImage = -1; });
        displayMedia(String());
    }
}

} // namespace orvel
