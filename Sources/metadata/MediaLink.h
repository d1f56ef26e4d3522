#pragma once

#include "core/String.h"

namespace orvel {

// What the metadata needs of the media layer above it, installed by that layer when the
// libraries load. Until then no ID has a path and no media takes an orientation.
struct MediaLink {
    // The path a media ID stands for.
    String (*pathOfID)(int urlID) = nullptr;
    // Gives the media of the ID, if it is loaded, the orientation (a SimpleRenderTransform)
    // and tells its listeners; false when it is not loaded.
    bool (*orientLoadedMedia)(int urlID, int orientation) = nullptr;
};

void installMediaLink(const MediaLink& link);
const MediaLink& mediaLink();

} // namespace orvel
