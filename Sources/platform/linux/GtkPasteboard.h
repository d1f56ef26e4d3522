#pragma once

#include "platform/linux/Pasteboard.h"

namespace orvel {

// The desktop's clipboard (the X "CLIPBOARD" selection) through GTK: file names as
// "text/uri-list" (and as the file managers' copied-files list), images in every format GTK
// can write ("image/tiff" and "image/png" among them), text as UTF-8. All types are served by
// GTK, so that one owner answers for the whole content. Without GTK, text alone goes through
// SDL's clipboard.
class GtkPasteboard : public Pasteboard {
public:
    void write(const PasteboardContent&) override;
    std::optional<std::vector<String>> readFileNames() override;
    std::optional<String> readText() override;
};

} // namespace orvel
