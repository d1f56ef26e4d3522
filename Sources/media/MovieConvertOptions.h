#pragma once

#include "core/String.h"

#include <utility>

namespace orvel {

// What a caller of `MediaService::doMovieConvert` asks for.
struct MovieConvertOptions {
    MovieConvertOptions(String format, String destination, bool withSound = true)
        : format(std::move(format))
        , destination(std::move(destination))
        , withSound(withSound)
    {
    }

    // A conversion format name of the service.
    String format;
    // The file to write; its extension is replaced by the format's. The service writes back
    // the path it wrote.
    String destination;
    // False drops the sound.
    bool withSound { true };
    // Why the conversion failed, in words for the user; written by the service.
    String problem;
    // Sound tracks of the source that the format could not take; written by the service.
    int soundTracksLeftOut { 0 };
};

// Told how far a conversion is, on the converting thread; answering false stops it.
class MovieConvertProgressHandler {
public:
    virtual ~MovieConvertProgressHandler() = default;
    virtual bool movieConvertProgress(float fraction) = 0;
};

} // namespace orvel
