#pragma once

#include "ui/ColumnListSource.h"
#include "ui/FloatingMessageView.h"

#include <vector>

namespace orvel {

class ListView;

// Tag of the report's "Reveal Selected Files" button.
constexpr int FileListRevealTag = -100;

// The report of a background job: a title, one line of message and the list of the files
// concerned, each with an optional note (why it failed), every row selected at first, with
// "Reveal Selected Files" and "Ok". Made with `new` on any thread and forgotten: it links
// itself into the parent at once and goes when the user closes it.
class FileListMessageController : public FloatingMessageView, public ColumnListSource {
public:
    // `notes` is empty or holds one note per path.
    FileListMessageController(const String& title, const String& message, View* parent,
        const std::vector<String>& paths, const std::vector<String>& notes = {});
    ~FileListMessageController() override;

    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void handle(Message*) override;

    // The text of a row: the name, six blanks, then the whole path in parentheses; with a
    // note, the name, ": " and the note come first.
    static String rowText(const String& path, const String& note = String());
    const std::vector<String>& paths() const { return m_paths; }

    static constexpr float width = 640;
    static constexpr float height = 320;

    ListView* listView { nullptr };

protected:
    // Shows one file in the system's file browser.
    virtual void reveal(const String& path);

private:
    float revealWidthFor(const String& text);

    const std::vector<String> m_paths;
    const std::vector<String> m_notes;
};

} // namespace orvel
