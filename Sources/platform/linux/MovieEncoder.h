#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;

namespace orvel {

// How a movie is written, in FFmpeg's names.
struct MovieEncoding {
    // The muxer ("mov", "mp4", "ipod", "3gp", "dv", "flv", "asf" ...).
    std::string container;
    std::string videoEncoder;
    // Empty: the movie gets no sound, whatever is added.
    std::string audioEncoder;
    // Pictures of another size are scaled to this one; encoders of 4:2:0 pictures get the
    // even size below it.
    int width { 0 };
    int height { 0 };
    double frameRate { 25.0 };
    // 0 (smallest) to 1 (best); below 0 the encoder's own default.
    double quality { -1.0 };
    // Bits per second; 0 leaves the rate to `quality`.
    int64_t bitRate { 0 };
    int keyFrameInterval { 30 };
    bool frameReordering { true };
    int soundRate { 44100 };
    int64_t soundBitRate { 128000 };
};

// Writes one movie file with FFmpeg. The file is made under a temporary name beside the
// target and renamed over it by `finish`; until then, and whenever anything fails or the
// encoder is abandoned, the target stays as it was. One object belongs to one thread.
class MovieEncoder {
public:
    MovieEncoder();
    // An encoder that was not finished is abandoned.
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // Whether the installed FFmpeg has the muxer and the encoders.
    static bool canEncode(const MovieEncoding&);

    bool open(const std::string& path, const MovieEncoding&);
    // The next picture: `width` x `height` native A, R, G, B words, rows `stride` words apart.
    bool addFrame(const uint32_t* pixels, int width, int height, int stride);
    // The next picture as FFmpeg decoded it; the frame is only read.
    bool addFrame(const AVFrame*);
    // Sound of another file, laid in when the movie is finished: `duration` seconds of it
    // (below 0: all of it) from `sourceStart`, placed at `destinationStart` seconds. A later
    // stretch that begins inside an earlier one loses its beginning; gaps are silent.
    // `soundTrack` is which of the file's sound streams (below 0: its best one), `movieTrack`
    // the sound stream of the movie that takes it; the movie's streams follow their numbers.
    void addSound(const std::string& path, double sourceStart, double duration, double destinationStart,
        int soundTrack = -1, int movieTrack = 0);
    // How many sound streams the container takes (FLV and DV one).
    static int soundTracksTaken(const MovieEncoding&);
    // Flushes the encoders, lays in the sound and renames the file into place.
    bool finish();
    // Removes what was written; the target stays as it was.
    void abandon();

    int64_t frameCount() const { return m_frameCount; }
    // The picture size and rate written (after the encoder's rounding).
    int width() const;
    int height() const;
    double frameRate() const;
    const std::string& error() const { return m_error; }

private:
    struct Output;
    struct Sound {
        std::string path;
        double sourceStart;
        double duration;
        double destinationStart;
        int soundTrack;
        int movieTrack;
    };
    bool fail(const std::string& what);
    bool layInSound();

    std::string m_path;
    MovieEncoding m_encoding;
    std::unique_ptr<Output> m_output;
    std::vector<Sound> m_sounds;
    int64_t m_frameCount { 0 };
    std::string m_error;
};

} // namespace orvel
