#pragma once

#include <map>

namespace orvel {

class Canvas;
class Media;
class MediaPreview;

// What the preview grid keeps of one item it draws: the preview record drawn last, the media
// it came from and, for large cells, a high-resolution thumbnail. The grid's map of keepers
// follows what is on screen; whoever erases an entry calls `discard` first.
struct MBPreviewMediaKeeper {
    // Retained.
    MediaPreview* preview { nullptr };
    // Held with the media's own count.
    Media* media { nullptr };
    // Retained.
    Canvas* highResCanvas { nullptr };
    bool inUse { false };
    // The preview database has no high-resolution thumbnail for the item.
    bool noHighRes { false };

    // Gives back the three references; the record is left empty.
    void discard();
    void releaseHighRes();
};

using MBPreviewMediaKeeperMap = std::map<int, MBPreviewMediaKeeper>;

} // namespace orvel
