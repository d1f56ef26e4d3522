#pragma once

#include "core/MessageHandler.h"
#include "core/String.h"
#include "core/ThreadObject.h"

namespace orvel {

class Button;
class FloatingView;
class MediaBrowserLibrary;
class RootView;
class TextField;

// Renames one catalogued file on disk (an image sequence: its folder), with its ".xmp"
// sidecar, from a small dialog that shows the name without its extension. The item follows
// the file: it keeps its URL id, preview and metadata record. The object owns itself: Cancel
// lets it go, Rename (or Return) hides the dialog and renames on a thread of its own, whose
// end lets it go. A name that is not one name of the folder (empty, "/", ".", "..", a zero
// unit, too long), or that is taken, is refused with its reason while the dialog stays open;
// a move that fails all the same is reported in a file list.
class MBRenameFile : public ThreadObject, public MessageHandler {
public:
    MBRenameFile(MediaBrowserLibrary* library, String path, RootView* root);
    ~MBRenameFile() override;

    void handle(Message*) override;
    virtual void show(RootView* root);
    void threadEntry() override;
    virtual void renameNow();

    // Null when the dialog could not be made; not retained.
    TextField* nameField { nullptr };
    Button* renameButton { nullptr };
    Button* cancelButton { nullptr };

    FloatingView* dialogView() const { return m_dialog; }

    static constexpr float width = 474;
    static constexpr float height = 200;

private:
    void buildDialog();
    void hideDialog();
    void reportFailure(const String& path, const String& reason = String());
    // The typed name with the file's extension.
    String newNameFor(const String& typed) const;
    // What is wrong with the typed name as a name of the file's folder; empty when nothing.
    String faultOfTyped(const String& typed) const;
    // Why the typed name is refused; empty when it may be tried.
    String refusalOf(const String& typed) const;

    MediaBrowserLibrary* m_library;
    String m_path;
    FloatingView* m_dialog { nullptr };
    RootView* m_root { nullptr };
};

} // namespace orvel
