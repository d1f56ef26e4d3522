#pragma once

#include "platform/linux/SystemPanel.h"

namespace orvel {

// The desktop's file chooser (GTK), run as a modal dialog. GTK's chooser picks either files
// or folders: a request for both chooses files, and folders are entered, not chosen.
class GtkFileChooserPanel : public SystemPanelRunner {
public:
    SystemPanelResult runOpenPanel(const OpenPanelOptions&) override;
    SystemPanelResult runSavePanel(const SavePanelOptions&) override;

    // The chosen name with the first allowed extension appended when it has none of them
    // (compared without case); unchanged when every type is allowed.
    static String withAllowedExtension(const String& path, const std::vector<String>& fileTypes);
};

} // namespace orvel
