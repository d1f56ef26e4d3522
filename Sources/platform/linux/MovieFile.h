#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AVFrame;

namespace orvel {

// What a movie or sound file holds, as its container and streams declare it.
struct MovieInfo {
    double duration { 0.0 };
    int width { 0 };
    int height { 0 };
    double frameRate { 0.0 };
    // Decoder names of the video and sound streams; empty for a stream that is absent.
    std::string videoCodec;
    std::string soundCodec;
    bool hasVideo { false };
    bool hasSound { false };
    // The sound streams of the file (a movie may hold several languages or a commentary).
    int soundTracks { 0 };
    int64_t fileSize { 0 };
};

// One decoded picture: `width` x `height` native A, R, G, B words, at `time` seconds.
struct MovieFrame {
    int width { 0 };
    int height { 0 };
    double time { 0.0 };
    std::vector<uint32_t> pixels;
};

// A movie or sound file opened with FFmpeg. One object belongs to one thread at a time.
// Every failure (a file that is missing, damaged or cut short) is answered with false and an
// error text; nothing here aborts.
class MovieFile {
public:
    MovieFile();
    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    // Extensions beyond the fixed lists that the installed FFmpeg reads, with whether each is
    // a sound format.
    static std::vector<std::pair<std::string, bool>> readableExtensions();

    // What the container's header alone tells, as every import asks of each file it takes:
    // whether it opens as one of the containers claimed, and whether each picture stream's
    // frame size is one FFmpeg's decoders take.
    struct Header {
        enum class Verdict { takes, unreadable, framesTooLarge };
        Verdict verdict { Verdict::unreadable };
        // The frame size of a picture stream whose frames are too large.
        int width { 0 };
        int height { 0 };
    };
    static Header readHeader(const std::string& path);

    // `soundTrack` picks the sound among the file's sound streams, in their order (see
    // `MovieInfo::soundTracks`); below 0 it is the one FFmpeg finds best. A file without that
    // track opens without sound.
    bool open(const std::string& path, int soundTrack = -1);
    void close();
    bool isOpen() const;
    const MovieInfo& info() const { return m_info; }
    const std::string& error() const { return m_error; }

    // The first picture that starts at or after `seconds` (the last one when none does),
    // decoded from the key frame before it.
    bool frameAt(double seconds, MovieFrame& frame);
    // The picture that follows the last one decoded, turned upright as the container asks.
    bool nextFrame(MovieFrame& frame);
    // The same, as FFmpeg decoded it (no conversion, not turned), with its time in seconds;
    // valid until the next call. Null at the end or on damaged data.
    const AVFrame* nextDecodedPicture(double& seconds);
    // The rotation the container asks for when the pictures are shown, clockwise degrees:
    // 0, 90, 180 or 270. `info()` gives the size as shown.
    int displayRotation() const { return m_rotation; }

    // Sound output format of `nextSound`: interleaved signed 16-bit stereo.
    static constexpr int soundRate = 44100;
    static constexpr int soundChannels = 2;
    // Moves the sound to `seconds`.
    bool seekSound(double seconds);
    // Appends the next decoded stretch of sound; false at the end or on a damaged stream.
    bool nextSound(std::vector<int16_t>& samples);

private:
    struct Streams;
    bool fail(const std::string& what);
    void turn(const std::vector<uint32_t>& source, MovieFrame& out) const;
    std::unique_ptr<Streams> m_streams;
    MovieInfo m_info;
    std::string m_error;
    int m_rotation { 0 };
    // The decoded picture before it is turned.
    std::vector<uint32_t> m_unturned;
};

} // namespace orvel
