#pragma once

#include "core/String.h"

#include <map>
#include <set>

namespace orvel {

// A kind of media, as the key of a catalogue's codec index and of its display filter.
struct MediaLibraryDisplayType {
    int mediaType { 0 };
    // In the display filter: whether the grid shows this kind. Not part of the order, so the
    // info pane switches it in place.
    mutable bool shown { true };

    // Looked up by media type alone.
    bool operator<(const MediaLibraryDisplayType& other) const { return mediaType < other.mediaType; }
};

// One codec name, ordered as names are listed.
struct MediaLibraryDisplayCodec {
    String name;
    // In the display filter: whether the grid shows this codec; switched in place.
    mutable bool shown { true };

    // Looked up by name alone.
    bool operator<(const MediaLibraryDisplayCodec& other) const { return name.isSmaller(other.name); }
};

// The codec names a catalogue has seen, per media type; it only grows.
using MediaLibraryCodecIndex = std::map<MediaLibraryDisplayType, std::set<MediaLibraryDisplayCodec>>;

} // namespace orvel
