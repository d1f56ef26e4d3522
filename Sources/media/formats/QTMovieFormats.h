#pragma once

#include "platform/linux/MovieEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// A format that movie conversion writes, by the name the user chooses it under.
struct QTMovieConversionFormat {
    std::string name;
    std::string extension;
    MovieEncoding encoding;
    // The source's size is shrunk into this one (0: no limit); a fixed size stands in
    // `encoding` itself.
    int maxWidth { 0 };
    int maxHeight { 0 };
};

// The conversion formats that the installed FFmpeg can write, in name order.
const std::vector<QTMovieConversionFormat>& movieConversionFormats();
const QTMovieConversionFormat* findMovieConversionFormat(const std::string& name);

// The one output format of movie export, a QuickTime movie.
constexpr const char* quickTimeMovieFormat = "Quicktime Movie";

// The QuickTime movie encoding of an export codec type ('avc1', 'rle ', 'jpeg', 'mp4v');
// another code gets H.264.
MovieEncoding movieExportEncoding(uint32_t codecType);

// The name a movie's codec is shown under, from FFmpeg's decoder name ("h264" gives
// "H.264"); a decoder the table does not know keeps its own name.
std::string movieCodecDisplayName(const std::string& decoderName);

} // namespace orvel
