#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

class Canvas;

// The built-in gallery theme: its templates are compiled in (below "gallery/" of the embedded
// resources) and installed with the program; its pictures are drawn here, as white and grey
// masks with alpha that the export recolours by multiplication. A theme folder of the user's
// may replace any file of it.
class GalleryTheme {
public:
    // "HTML Models/Gallery" beside the program, else in the installed data folder
    // (share/quillframe beside the program's bin folder); empty when neither exists.
    static String installedFolder();

    // The picture `name` of a theme's pictures folder; when there is no such folder, the
    // built-in drawing. Null when it is missing or does not load. Retained for the caller.
    static Canvas* picture(const String& imagesFolder, const String& name);
    // The built-in drawing of a theme picture or of a test-mode image ("imageTest-1.png" ..);
    // null for other names. Retained for the caller.
    static Canvas* drawPicture(const String& name);
    // The names of the theme pictures, in the order they are drawn.
    static const std::vector<const char*>& pictureNames();
};

} // namespace orvel
