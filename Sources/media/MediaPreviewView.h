#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/MediaChangeListener.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "ui/CanvasView.h"

#include <vector>

namespace orvel {

class Media;
class MediaPreview;

// Shows the stored preview of one file: asks the media server for a preview-only media, waits
// for it to report its preview, keeps only the preview record and shows its canvas. The media
// is let go once the preview is there.
//
// States: empty, waiting (a media, no record), showing (a record, no media). A failed load
// goes back to empty.
//
// A media tells its listeners while it walks its listener set, so a report cannot take this
// view out of that set: a media whose preview arrived through a report is let go at the next
// main tick instead. It stays registered until then and its further reports change nothing.
//
// No window of the program shows one: the grid, the panes and the full-screen views draw
// previews through their own cells and media views.
class MediaPreviewView : public CanvasView, public MediaChangeListener, public ApplicationMainThreadPeriodical {
public:
    MediaPreviewView();
    ~MediaPreviewView() override;

    void willBeDeleted() override;

    // Empties the view, then waits for the preview of the path; a media that has its
    // preview already is shown before this returns.
    virtual void setMedia(String path);
    // The record shown, retained for the caller, or null.
    virtual MediaPreview* preview();
    virtual void calibrate();
    void mediaChanged(Media*) override;

    // Lets go of the media that reports left behind.
    void mainThreadSpendTime() override;

private:
    enum class Caller { Owner, Report };

    // What the media's load state means for the view; `caller` decides whether the media can
    // be let go at once.
    void takePreview(Media*, Caller);
    // Unregisters from each media and releases it; without the canvas lock held.
    void letGo(const std::vector<Media*>&);
    // Sets the canvas of the record as it is now. Setting a canvas refreshes, which takes the
    // tree's locks: it cannot happen under the canvas lock, so the setters take turns here.
    void showCurrentRecord();
    void detach();

    MediaPreview* m_previewRecord { nullptr };
    Media* m_media { nullptr };
    // Still registered with, waiting for the main tick.
    std::vector<Media*> m_leavingMedia;
    // Serialises the owners' setMedia calls; reports never take it.
    Lock m_setMediaLock;
    Lock m_showLock;
};

} // namespace orvel
