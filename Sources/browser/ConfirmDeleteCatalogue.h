#pragma once

#include "ui/FloatingMessageView.h"

namespace orvel {

class MBCatalogController;
class MediaBrowserLibrary;

// Asks before a catalogue is erased. Delete (the default button) clears the catalogue edits'
// undo history, erases the catalogue (its files go to the trash) and tells the panel; Cancel
// (Escape) only closes. Shown when made, in parent, where it takes the keys. Main thread.
class ConfirmDeleteCatalogue : public FloatingMessageView {
public:
    static constexpr int deleteTag = 1001;
    static constexpr int cancelTag = 1002;

    ConfirmDeleteCatalogue(View* parent, MediaBrowserLibrary* catalogue, MBCatalogController* panel);
    ~ConfirmDeleteCatalogue() override;

    void handle(Message*) override;

private:
    void eraseCatalogue();

    // Retained.
    MediaBrowserLibrary* catalogue;
    // Not retained; may be null.
    MBCatalogController* panel;
};

} // namespace orvel
