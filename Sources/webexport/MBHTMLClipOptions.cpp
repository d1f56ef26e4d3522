/*
 * Runs the dialog that links up to ten images or movies to one clip. showFor reads the clip's
 * stored links into the slots, and the buttons replace or clear them through changeCatalogue and
 * then refresh the slots. Slots are filled from paths collected beforehand, so the display does
 * not go back to the catalogue record.
 */
#include "webexport/MBHTMLClipOptions.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "webexport/TranslatedText.h"

#include <mutex>

namespace orvel {

MBHTMLClipOptions* MBHTMLClipOptions::sharedController()
{
    static MBHTMLClipOptions* shared = nullptr;
    static std::mutex making;
    // The lock covers both the test and the creation, so two threads calling at once get the same
    // dialog.
    std::lock_guard<std::mutex> hold(making);
    if (!shared)
        shared = new MBHTMLClipOptions;
    return shared;
}

MBHTMLClipOptions::MBHTMLClipOptions()
    : WebOptionsDialog(504, 361, "Clip Web Export Options", "Options d'exportation web de l'élément",
        "Web-Export-Optionen des Elements")
{
    FloatingMessageView* window = m_window;
    View* content = window->contentView;
    setTranslatedCaption(window->addCaption(String("Clip"), { 2, 36, 153, 49 }, nullptr), { "Clip", "Élément", "Element" });
    clipName = window->addCaption(String(), { 177, 36, 349, 49 }, nullptr);
    setTranslatedCaption(window->addCaption(String("Linked images or movies"), { 11, 84, 241, 100 }, nullptr),
        { "Linked images or movies", "Images ou films liés", "Verknüpfte Bilder oder Filme" });
    // Two rows of five, 86 apart, each place 82 wide and 59 high. Slot 7 is the third of the
    // second row, with its left edge at 184 and its top at 187. A larger slotCount would need
    // another row here.
    for (int slot = 0; slot < slotCount; ++slot) {
        auto* place = new View;
        float left = 12 + 86 * (slot % 5);
        float top = slot < 5 ? 124 : 187;
        place->setFrame({ left, top, left + 82, top + 59 });
        place->link(content);
        mediaViews[slot] = addMediaView(place, fittedFlags);
    }
    setCurrentClip = window->addButton(String("Pick Selected Clips"), { 9, 277, 150, 297 }, this, 0, false, nullptr);
    setTranslatedCaption(setCurrentClip,
        { "Pick Selected Clips", "Prendre les éléments choisis", "Gewählte Elemente nehmen" });
    removeImage = window->addButton(String("Remove All"), { 159, 277, 262, 297 }, this, 0, false, nullptr);
    setTranslatedCaption(removeImage, { "Remove All", "Tout retirer", "Alle entfernen" });
    closeButton = window->addButton(String("Close"), { 345, 278, 445, 298 }, this, 0, true, nullptr);
    window->setCancelButton(closeButton);
    setTranslatedCaption(closeButton, { "Close", "Fermer", "Schließen" });
}

// The cast checks nothing: the dialog's record must be a MediaBrowserFile or null.
MediaBrowserFile* MBHTMLClipOptions::clip() const
{
    return static_cast<MediaBrowserFile*>(m_record);
}

void MBHTMLClipOptions::showFor(
    GallerySources* sources, MediaBrowserLibrary* catalogue, MediaBrowserFile* shown, RootView* root)
{
    // Without a catalogue or a clip the call does nothing, and a dialog already open keeps its
    // content.
    if (!catalogue || !shown)
        return;
    showWindow(sources, catalogue, shown, root);
    // The clip's links and name are read under the lock, which is given back before the slots are
    // filled.
    catalogue->lock(false);
    std::vector<String> paths;
    for (int id : shown->alternativeImages()) {
        // A longer stored list shows its first ten entries; the list itself is not shortened by
        // this.
        if (int(paths.size()) == slotCount)
            break;
        paths.push_back(pathOf(id));
    }
    clipName->setCaption(shown->url().lastPathComponent(), orvel_LanguageAny);
    catalogue->unlock(false);
    displayMedia(paths);
}

void MBHTMLClipOptions::hide()
{
    // Empties the slots first, so the hidden dialog does not hold on to the last clip's media.
    displayMedia({});
    WebOptionsDialog::hide();
}

// Goes through all the slots, not just the given paths: those beyond the list get an empty path,
// which replaces what an earlier clip showed. Paths beyond the tenth are ignored.
void MBHTMLClipOptions::displayMedia(const std::vector<String>& paths)
{
    for (int slot = 0; slot < slotCount; ++slot)
        displayPath(mediaViews[slot], slot < int(paths.size()) ? paths[slot] : String());
}

void MBHTMLClipOptions::handle(Message* message)
{
    // The id must be tested before the cast below, which relies on it. Without a record there is
    // no clip to change.
    if (!message || message->id() != ControlMessage::controlActionID || !m_record)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (control == closeButton) {
        hide();
    } else if (control == setCurrentClip) {
        std::vector<MediaBrowserFile*> selected = selectedItems();
        std::vector<int> linked;
        std::vector<String> paths;
        int own = clip()->urlID();
        for (MediaBrowserFile* item : selected) {
            // Counts the items accepted, not those looked at. Of twelve selected, with the clip
            // itself and one sound among them, all ten others are linked.
            if (int(linked.size()) == slotCount)
                break;
            bool linkable = item->mediaType == movieType || item->mediaType == imageType;
            // A clip is never linked to itself, and other media types are passed over.
            if (!linkable || item->urlID() == own)
                continue;
            // Both lists grow together, so a slot shows the item stored at the same place.
            linked.push_back(item->urlID());
            paths.push_back(item->url());
        }
        // Replaces the former links instead of adding to them. A selection with nothing linkable
        // stores an empty list.
        changeCatalogue([&] { clip()->setAlternativeImages(linked); });
        displayMedia(paths);
    } else if (control == removeImage) {
        changeCatalogue([&] { clip()->setAlternativeImages({}); });
        displayMedia({});
    }
}

} // namespace orvel
