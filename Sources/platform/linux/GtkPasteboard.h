#pragma once

#include "platform/linux/Pasteboard.h"

#include <string>
#include <vector>

namespace orvel {

// The "file://" URIs of the paths, for other programs; paths that are not absolute have none.
std::vector<std::string> urisOfPaths(const std::vector<String>& paths);

// The desktop's clipboard (the X "CLIPBOARD" selection) through GTK: file names as
// "text/uri-list" (and as the file managers' copied-files list), images in every format GTK
// can write ("image/tiff" and "image/png" among them), text as UTF-8. All types are served by
// GTK, so that one owner answers for the whole content. Without GTK, text alone goes through
// SDL's clipboard. Every write may be stored by a clipboard manager (the CLIPBOARD_MANAGER
// and SAVE_TARGETS convention, which GTK speaks).
class GtkPasteboard : public Pasteboard {
public:
    void write(const PasteboardContent&) override;
    std::optional<std::vector<String>> readFileNames() override;
    std::optional<String> readText() override;
    bool holdsOwnWrite() override;
    void keepAfterExit() override;
};

} // namespace orvel
