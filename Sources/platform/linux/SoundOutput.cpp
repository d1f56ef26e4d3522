/*
 * Plays 16-bit samples through SDL's audio queue. A successful open() holds one reference on the
 * audio subsystem and one device until destruction; queue() then adds scaled samples and
 * queuedSeconds() tells how much still waits. Without a device the other calls do nothing, and a
 * new device is silent until pause(false).
 */
#include "platform/linux/SoundOutput.h"

#include "platform/linux/MovieFile.h"
#include "platform/linux/SdlLibrary.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace orvel {

SoundOutput::~SoundOutput()
{
    if (m_device) {
        sdl().SDL_CloseAudioDevice(m_device);
        sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SoundOutput::open()
{
    if (m_device)
        return true;
    if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec wanted {};
    wanted.freq = MovieFile::soundRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(MovieFile::soundChannels);
    wanted.samples = 2048;
    SDL_AudioSpec obtained {};
    m_device = sdl().SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!m_device) {
        sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; the flag has to agree, or pause(false) would be taken for no
    // change.
    m_paused = true;
    return true;
}

void SoundOutput::queue(const std::vector<int16_t>& samples, double volume)
{
    if (!m_device || samples.empty())
        return;
    double gain = std::clamp(volume, 0.0, 1.0);
    std::vector<int16_t> scaled(samples.size());
    // The gain is at most 1, so the product stays within 16 bits: 1001 at 0.5 becomes 501.
    std::transform(samples.begin(), samples.end(), scaled.begin(),
        [gain](int16_t sample) { return int16_t(std::lround(sample * gain)); });
    sdl().SDL_QueueAudio(m_device, scaled.data(), Uint32(scaled.size() * sizeof(int16_t)));
}

void SoundOutput::clear()
{
    if (m_device)
        sdl().SDL_ClearQueuedAudio(m_device);
}

void SoundOutput::pause(bool paused)
{
    if (m_device && paused != m_paused) {
        sdl().SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
        m_paused = paused;
    }
}

double SoundOutput::queuedSeconds() const
{
    if (!m_device)
        return 0.0;
    // At 44,100 Hz stereo this is 176,400, so 88,200 queued bytes give 0.5.
    double bytesPerSecond = double(MovieFile::soundRate) * MovieFile::soundChannels * sizeof(int16_t);
    return double(sdl().SDL_GetQueuedAudioSize(m_device)) / bytesPerSecond;
}

} // namespace orvel
