#pragma once

#include "core/String.h"

#include <map>
#include <set>

namespace orvel {

// The key of a catalogue's codec index: the kind of media the codecs were seen in.
struct MediaLibraryDisplayType {
    int mediaType { 0 };

    bool operator<(const MediaLibraryDisplayType& other) const { return mediaType < other.mediaType; }
};

// One codec name of the index, ordered as names are listed.
struct MediaLibraryDisplayCodec {
    String name;

    bool operator<(const MediaLibraryDisplayCodec& other) const { return name.isSmaller(other.name); }
};

// The codec names a catalogue has seen, per media type; it only grows.
using MediaLibraryCodecIndex = std::map<MediaLibraryDisplayType, std::set<MediaLibraryDisplayCodec>>;

} // namespace orvel
