#pragma once

#include "core/String.h"

#include <map>
#include <set>

namespace orvel {

// Which kinds of media, and which codecs of each kind, a catalogue shows in the preview grid.
// Kinds and codecs that the filter does not name are shown.
struct MediaLibraryDisplayType {
    int mediaType { 0 };
    bool shown { true };
    // Looked up by media type alone.
    bool operator<(const MediaLibraryDisplayType& other) const { return mediaType < other.mediaType; }
};

struct MediaLibraryDisplayCodec {
    String codec;
    bool shown { true };
    // Looked up by codec name alone.
    bool operator<(const MediaLibraryDisplayCodec& other) const { return codec.isSmaller(other.codec); }
};

using MediaLibraryDisplayFilter = std::map<MediaLibraryDisplayType, std::set<MediaLibraryDisplayCodec>>;

} // namespace orvel
