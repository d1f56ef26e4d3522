#pragma once

#include "core/String.h"

namespace orvel {

// What a caller of `MediaService::doMovieConvert` asks for.
struct MovieConvertOptions {
    // A conversion format name of the service.
    String format;
    // The file to write; its extension is replaced by the format's. The service writes back
    // the path it wrote.
    String destination;
    // False drops the sound.
    bool withSound { true };
};

// Told how far a conversion is, on the converting thread; answering false stops it.
class MovieConvertProgressHandler {
public:
    virtual ~MovieConvertProgressHandler() = default;
    virtual bool movieConvertProgress(float fraction) = 0;
};

} // namespace orvel
