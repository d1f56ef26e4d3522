#pragma once

#include <cstdint>
#include <vector>

namespace orvel {

// One SDL audio device fed with interleaved signed 16-bit stereo at 44,100 Hz. Without a
// sound card (or with SDL_AUDIODRIVER=dummy) the device still consumes what it is given.
class SoundOutput {
public:
    SoundOutput() = default;
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // False when no audio device can be had; the movie then plays silent.
    bool open();
    bool isOpen() const { return m_device != 0; }
    // The samples are scaled by `volume` (1.0 full) on the way.
    void queue(const std::vector<int16_t>& samples, double volume);
    // Drops what is queued and not yet heard.
    void clear();
    void pause(bool paused);
    double queuedSeconds() const;

private:
    uint32_t m_device { 0 };
    bool m_paused { true };
};

} // namespace orvel
