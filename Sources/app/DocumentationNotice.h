#pragma once

#include "ui/FloatingMessageView.h"

namespace orvel {

class Button;
class Caption;

// Told when the user guide could not be shown: no program of the desktop opens web pages.
// Names the guide's file and offers to open its folder. Made with `new` and forgotten, like
// every notice: it links itself into the parent at once and goes when closed. Main thread.
class DocumentationNotice : public FloatingMessageView {
public:
    static constexpr int openFolderTag = 1;
    static constexpr float width = 560;
    static constexpr float height = 200;

    DocumentationNotice(const String& guidePath, View* parent);
    ~DocumentationNotice() override;

    void handle(Message*) override;

protected:
    // Shows the guide in its folder; false when no program could.
    virtual bool revealGuide();

private:
    const String m_guidePath;
    // Owned by the dialog's tree.
    Caption* m_message { nullptr };
    Button* m_openFolder { nullptr };
};

} // namespace orvel
