#pragma once

#include "platform/linux/MovieFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

struct MovieEncoding;

// The sound track of a written movie, pieced together from stretches of other files: each
// is decoded in its turn, silence fills the gaps, and the samples come out as MovieFile
// gives them (interleaved 16-bit stereo at MovieFile::soundRate).
class MovieSoundFeed {
public:
    struct Stretch {
        std::string path;
        double sourceStart;
        // Below 0: to the end of the file.
        double duration;
        double destinationStart;
        // Which of the file's sound streams (see MovieFile::open); below 0 its best one.
        int soundTrack { -1 };
    };

    explicit MovieSoundFeed(std::vector<Stretch>);

    // Appends up to `frames` sample frames; false once every stretch is used up.
    bool read(std::vector<int16_t>& samples, int frames);

    // Copies the pictures of the movie at `videoURL` into a new file at `outputURL` with a sound
    // stream for each list of stretches, in their order, all interleaved by time. The answer is
    // empty on success, else what failed.
    static std::string remuxWithSound(const std::string& videoURL, const std::string& outputURL,
        const MovieEncoding&, std::vector<std::vector<Stretch>> tracks);

private:
    bool openNext();

    std::vector<Stretch> m_stretches;
    size_t m_next { 0 };
    MovieFile m_file;
    bool m_open { false };
    // Sample frames given out so far, and where the open stretch ends (-1: at its file's end).
    int64_t m_position { 0 };
    int64_t m_stretchEnd { -1 };
    int64_t m_skip { 0 };
    std::vector<int16_t> m_pending;
    size_t m_pendingRead { 0 };
};

} // namespace orvel
