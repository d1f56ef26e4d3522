#pragma once

#include "catalog/MediaLibraryDisplayCodec.h"

namespace orvel {

// Which kinds of media, and which codecs of each kind, a catalogue shows in the preview grid.
// Kinds and codecs that the filter does not name are shown.
using MediaLibraryDisplayFilter = std::map<MediaLibraryDisplayType, std::set<MediaLibraryDisplayCodec>>;

} // namespace orvel
