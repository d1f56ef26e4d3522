#pragma once

#include "core/String.h"

#include <list>

namespace orvel {

class MediaBrowserFile;

// One node of a gallery tree: a group, a clip (an image or a movie) or one of a clip's
// alternative images. A plain value copied into standard lists; the list element owns the
// reference on `file`, which `HTMLExportThread::releaseNodes` gives back. A copy takes no
// reference of its own.
class HTMLNode {
public:
    // For a clip, a copy of the catalogue item; null for groups and roots.
    MediaBrowserFile* file { nullptr };
    // For a clip, its unique file name with extension; empty for a group.
    String exportName;
    // A clip's file name without extension (not sanitised), or a group's name.
    String title;
    // A group's web name; empty for a clip.
    String alternativeName;
    // A group's folder: its sanitised title, unique among its siblings; empty for a clip.
    String folderName;
    bool isGroup { false };
    // A group's custom image, held in the run's group image nodes; null when none.
    HTMLNode* groupImage { nullptr };
    // Clips in order, then subgroups in order.
    std::list<HTMLNode> children;
    // For a clip with alternative images: the clip itself first, then one node per image.
    std::list<HTMLNode> alternativeImages;
};

} // namespace orvel
