/*
 * Holds the catalogue and record a web options dialog works on, from showWindow until hide or the
 * next showWindow, and swaps both under m_lock. Pictures reach a media view by path: pathOf turns
 * a media server id into one, and displayPath turns that into a player for the view. Changes to
 * records go through lockCatalogue in a taking and a giving-back call.
 */
#include "webexport/WebOptionsDialog.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "webexport/DialogWindow.h"
#include "webexport/GallerySources.h"
#include "webexport/TranslatedText.h"

#include <mutex>

namespace orvel {

const int WebOptionsDialog::fittedFlags =
    MediaViewShrinkToFit | MediaViewEnlargeToFrame | MediaViewExactCenterX | MediaViewExactCenterY;

WebOptionsDialog::WebOptionsDialog(float width, float height, const char* english, const char* french, const char* german)
{
    // A width of 300 and a height of 200 give a window frame of { 119, 125, 419, 325 }.
    m_window = makeDialogWindow({ 119, 125, 119 + width, 125 + height }, { english, french, german });
}

WebOptionsDialog::~WebOptionsDialog()
{
    removeFromAllBroadcasters();
    for (Object* held : { static_cast<Object*>(m_catalogue), m_record }) {
        if (held)
            held->release();
    }
    dropDialogWindow(m_window);
}

void WebOptionsDialog::showWindow(GallerySources* sources, MediaBrowserLibrary* catalogue, Object* record, RootView* root)
{
    m_sources = sources;
    {
        std::lock_guard<Lock> hold(m_lock);
        // The new pair is retained before the old one is released, so showing the same record
        // again never drops its last reference in between.
        for (Object* held : { static_cast<Object*>(catalogue), record }) {
            if (held)
                held->retain();
        }
        for (Object* held : { static_cast<Object*>(m_catalogue), m_record }) {
            if (held)
                held->release();
        }
        m_catalogue = catalogue;
        m_record = record;
    }
    // Without a root the catalogue and record are held all the same, but no window appears.
    if (!root)
        return;
    showDialogWindow(m_window, root, false, 60, 80);
    root->setFirstResponder(m_window);
}

void WebOptionsDialog::hide()
{
    if (m_window && m_window->isVisible())
        m_window->setVisible(false);
    std::lock_guard<Lock> hold(m_lock);
    for (Object* held : { static_cast<Object*>(m_catalogue), m_record }) {
        if (held)
            held->release();
    }
    // Cleared so that the destructor does not release them a second time and changeCatalogue does
    // nothing while the dialog is hidden.
    m_catalogue = nullptr;
    m_record = nullptr;
}

MediaView* WebOptionsDialog::addMediaView(View* box, int flags)
{
    auto* view = new MediaView;
    Rectangle frame = box->frame();
    // A box of 100 by 80 gives { 2, 2, 97, 77 }, which leaves a border around the picture.
    view->setFrame({ 2, 2, frame.right - frame.left - 3, frame.bottom - frame.top - 3 });
    view->setFlags(flags);
    view->link(box);
    view->verifyOffsets();
    return view;
}

void WebOptionsDialog::displayPath(MediaView* view, const String& path)
{
    if (!view)
        return;
    if (path.isEmpty()) {
        view->setMediaPlayer(nullptr);
        return;
    }
    MediaServer* server = MediaServer::existingServer();
    Media* media = server ? server->getMedia(path, 0) : nullptr;
    // When there is no server or it returns no media, the view keeps what it showed before.
    if (!media)
        return;
    if (MediaPlayer* player = media->generatePlayer()) {
        view->setMediaPlayer(player);
        // The reference from generatePlayer is given up here, once the view has been handed the
        // player.
        player->release();
    }
    media->release();
}

std::vector<MediaBrowserFile*> WebOptionsDialog::selectedItems()
{
    return m_sources ? m_sources->gridFiles(true) : std::vector<MediaBrowserFile*>();
}

void WebOptionsDialog::lockCatalogue(MediaBrowserLibrary* catalogue, bool take)
{
    if (take) {
        catalogue->lock(true);
        return;
    }
    // The catalogue is marked modified after the write lock is given back, not under it.
    catalogue->unlock(true);
    catalogue->setDirty();
}

String WebOptionsDialog::pathOf(int urlID)
{
    MediaServer* server = MediaServer::existingServer();
    // A negative id, or no running server, gives an empty path, which displayPath takes as the
    // order to clear the view.
    return server && urlID >= 0 ? server->IDtoUrl(urlID) : String();
}

} // namespace orvel
