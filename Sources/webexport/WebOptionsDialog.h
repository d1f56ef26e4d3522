#pragma once

#include "core/Listener.h"
#include "core/Lock.h"
#include "core/String.h"

#include <vector>

namespace orvel {

class Button;
class Caption;
class FloatingMessageView;
class GallerySources;
class MediaBrowserFile;
class MediaBrowserLibrary;
class MediaView;
class RootView;
class View;

// What the group and clip web options dialogs share: a floating window shown for one record
// of a catalogue at (60, 80) of its browser window, the catalogue held while shown, the
// preview grid's selection as the source of pictures, and media views that show them.
class WebOptionsDialog : public Listener {
public:
    ~WebOptionsDialog() override;

    // Lets go of the record and hides the window.
    virtual void hide();

    FloatingMessageView* window() const { return m_window; }
    Button* closeButton { nullptr };
    Button* removeImage { nullptr };
    Button* setCurrentClip { nullptr };

protected:
    // Media views show their picture scaled to fit its box, centred.
    static const int fittedFlags;
    static constexpr int movieType = 0;
    static constexpr int imageType = 2;

    WebOptionsDialog(float width, float height, const char* english, const char* french, const char* german);
    // Holds the catalogue and the record (retained), shows the window over `root`.
    void showWindow(GallerySources* sources, MediaBrowserLibrary* catalogue, Object* record, RootView* root);
    // A media view inside `box`, scaled to fit.
    static MediaView* addMediaView(View* box, int flags);
    // Shows the file in the view; an empty path clears it.
    static void displayPath(MediaView* view, const String& path);
    // The preview grid's selected items, in its order.
    std::vector<MediaBrowserFile*> selectedItems();
    // Runs a change of the catalogue's records under its write lock, then marks it modified.
    template<typename Change> void changeCatalogue(Change change)
    {
        MediaBrowserLibrary* catalogue = m_catalogue;
        if (!catalogue)
            return;
        lockCatalogue(catalogue, true);
        change();
        lockCatalogue(catalogue, false);
    }
    // Takes the write lock, or gives it back and marks the catalogue modified.
    static void lockCatalogue(MediaBrowserLibrary* catalogue, bool take);
    static String pathOf(int urlID);

    FloatingMessageView* m_window { nullptr };
    GallerySources* m_sources { nullptr };
    Lock m_lock;
    MediaBrowserLibrary* m_catalogue { nullptr };
    Object* m_record { nullptr };
};

} // namespace orvel
