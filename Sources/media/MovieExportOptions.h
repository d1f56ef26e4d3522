#pragma once

#include "core/String.h"

namespace orvel {

// What a caller of `MediaService::startMovieExport` asks for; the service writes back the
// frame rate it uses.
struct MovieExportOptions {
    // The output format name the caller found the service with.
    String format;
    int width { 0 };
    int height { 0 };
    // True: one of the fixed codecs below at `frameRate`, whatever settings are given.
    bool useBuiltInCodec { false };
    // 0 H.264, 1 Animation (run-length), 2 Photo-JPEG.
    int builtInCodec { 0 };
    double frameRate { 25.0 };
    bool allowTemporalCompression { true };
    double resultFrameRate { 0.0 };
    // Why the export could not start, in words for the user; written by the service.
    String problem;
};

} // namespace orvel
