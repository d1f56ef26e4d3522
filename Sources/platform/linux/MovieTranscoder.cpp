/*
 * Decodes a movie picture by picture from a MovieFile and feeds a MovieEncoder, which counts the
 * output frames already written. convert() settles size and rate first, opens the encoder, then
 * runs the picture loop, comparing each picture's time with that count to repeat or skip it. Sound
 * is added after the last picture and finish() comes last. Failures return false with a text in
 * `error`, and so does a progress callback that answers false before the end.
 */
#include "platform/linux/MovieTranscoder.h"

#include "platform/linux/MovieFile.h"

#include <algorithm>
#include <cmath>

namespace orvel {

// Both scales are taken from the original size, so the second replaces the first instead of
// multiplying it. 4000 x 3000 into 1920 x 1080: the width gives 0.48, the height would still be
// 1440, so 0.36 wins and the result is 1440 x 1080. The scale never exceeds 1.
void MovieTranscoder::fitSize(int& width, int& height, int maxWidth, int maxHeight)
{
    double scale = 1.0;
    if (maxWidth > 0 && width > maxWidth)
        scale = double(maxWidth) / width;
    if (maxHeight > 0 && height * scale > maxHeight)
        scale = double(maxHeight) / height;
    // A very flat picture could round to nothing: 5000 x 1 at a scale of 0.02 keeps a height of 1.
    width = std::max(1, int(std::lround(width * scale)));
    height = std::max(1, int(std::lround(height * scale)));
}

namespace {

// The main sound track alone when the container takes one; else every track in the file's order.
void addSoundTracks(MovieEncoder& encoder, const std::string& source, int tracks, int taken, int* leftOut)
{
    if (tracks <= 1 || taken <= 1) {
        encoder.addSound(source, 0.0, -1.0, 0.0);
        if (leftOut)
            *leftOut = std::max(0, tracks - 1);
        return;
    }
    // With 5 tracks and room for 3, tracks 0 to 2 are added and 2 are reported left out.
    int kept = std::min(tracks, taken);
    for (int track = 0; track < kept; ++track)
        encoder.addSound(source, 0.0, -1.0, 0.0, track, track);
    if (leftOut)
        *leftOut = tracks - kept;
}

} // namespace

bool MovieTranscoder::convert(const std::string& source, const std::string& destination, MovieEncoding encoding,
    int maxWidth, int maxHeight, bool withSound, const Progress& progress, std::string& error, int* soundTracksLeftOut)
{
    // Set before the first return, so that the caller reads a defined number after a failure or
    // without sound too.
    if (soundTracksLeftOut)
        *soundTracksLeftOut = 0;
    MovieFile movie;
    if (!movie.open(source)) {
        error = movie.error();
        return false;
    }
    const MovieInfo& info = movie.info();
    if (!info.hasVideo) {
        error = source + ": holds no pictures";
        return false;
    }
    // One missing side is enough to replace both. The limits apply only here, not to a size the
    // caller fixed.
    if (encoding.width <= 0 || encoding.height <= 0) {
        encoding.width = info.width;
        encoding.height = info.height;
        fitSize(encoding.width, encoding.height, maxWidth, maxHeight);
    }
    if (encoding.frameRate <= 0)
        encoding.frameRate = info.frameRate > 0 ? info.frameRate : 25.0;

    MovieEncoder encoder;
    if (!encoder.open(destination, encoding)) {
        error = encoder.error();
        return false;
    }
    if (progress && !progress(0.0)) {
        error = destination + ": stopped";
        return false;
    }
    // Frame indices must count in the encoder's own rate, as they are compared with its
    // frameCount().
    double rate = encoder.frameRate();
    int lastPercent = 0;
    double seconds = 0;
    // A movie the container turns is written upright: its pictures are taken turned.
    bool turned = movie.displayRotation() != 0;
    MovieFrame upright;
    for (;;) {
        const AVFrame* picture = nullptr;
        if (turned) {
            if (!movie.nextFrame(upright))
                break;
            seconds = upright.time;
        } else if (!(picture = movie.nextDecodedPicture(seconds))) {
            break;
        }
        // The frame shown at output frame n is the last one that starts by n / rate.
        int64_t index = std::llround(seconds * rate);
        // At 25 frames a second, a picture at 0 s is frame 0. If the next comes at 0.12 s, its
        // index is 3 and it is written as frames 1, 2 and 3. One at 0.125 s also has index 3 and
        // is dropped, as 4 frames exist.
        while (encoder.frameCount() <= index) {
            bool added = turned ? encoder.addFrame(upright.pixels.data(), upright.width, upright.height, upright.width)
                                : encoder.addFrame(picture);
            if (!added) {
                error = encoder.error();
                return false;
            }
        }
        // Whole percents keep the callback from running for every picture: 3 s of 8 s reports
        // 0.37. Without a known duration this stays 0, and only the start and the end are
        // reported.
        int percent = info.duration > 0 ? int(std::clamp(seconds / info.duration, 0.0, 1.0) * 100) : 0;
        if (percent != lastPercent) {
            lastPercent = percent;
            if (progress && !progress(percent / 100.0)) {
                error = destination + ": stopped";
                return false;
            }
        }
    }
    if (encoder.frameCount() == 0) {
        error = source + ": no picture could be decoded";
        return false;
    }
    if (withSound && info.hasSound)
        addSoundTracks(encoder, source, info.soundTracks, MovieEncoder::soundTracksTaken(encoding), soundTracksLeftOut);
    if (!encoder.finish()) {
        error = encoder.error();
        return false;
    }
    // The answer is ignored: the file is already finished, so there is nothing left to stop.
    if (progress)
        progress(1.0);
    return true;
}

} // namespace orvel
