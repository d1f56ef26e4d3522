#pragma once

#include "platform/linux/MovieEncoder.h"

#include <functional>
#include <string>

namespace orvel {

// Converts a whole movie file into another encoding with FFmpeg: the pictures are decoded
// and encoded again at a constant rate (frames dropped or repeated by their time), the sound
// decoded and encoded beside them. Written through MovieEncoder, so the destination changes
// only when the conversion succeeds.
class MovieTranscoder {
public:
    // The fraction done, 0 to 1; false stops the conversion.
    using Progress = std::function<bool(double)>;

    // `encoding.width` and `height` above 0 fix the size; otherwise the source's size is
    // kept, shrunk into `maxWidth` x `maxHeight` (0: no limit) with its proportions. A frame
    // rate of 0 keeps the source's rate (25 when it declares none).
    // Every sound track of the source is kept, each its own stream, as far as the container
    // takes them (the main one first); `soundTracksLeftOut`, when given, receives how many it
    // could not take.
    static bool convert(const std::string& source, const std::string& destination, MovieEncoding encoding,
        int maxWidth, int maxHeight, bool withSound, const Progress& progress, std::string& error,
        int* soundTracksLeftOut = nullptr);

    // The size `width` x `height` shrunk to fit `maxWidth` x `maxHeight` (0: no limit).
    static void fitSize(int& width, int& height, int maxWidth, int maxHeight);
};

} // namespace orvel
