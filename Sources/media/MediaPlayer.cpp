#include "media/MediaPlayer.h"

#include "media/Media.h"
#include "media/MediaPlayerChangeMessage.h"
#include "render/Color.h"

namespace orvel {

MediaPlayer::MediaPlayer(Media* media)
    : m_media(media)
{
    m_media->retain();
}

MediaPlayer::~MediaPlayer() { m_media->release(); }

void MediaPlayer::retain() { m_retainCount.fetch_add(1); }
void MediaPlayer::release() { m_media->releasePlayer(this); }
void MediaPlayer::render(RenderContext*, Color, Color) { }
Media* MediaPlayer::media() { return m_media; }
bool MediaPlayer::isReady() { return true; }
void MediaPlayer::setTimeRate(double) { }
double MediaPlayer::timeRate() { return 0.0; }
void MediaPlayer::setTimePosition(double) { }
double MediaPlayer::timePosition() { return 0.0; }
void MediaPlayer::stepForward() { }
void MediaPlayer::stepBackward() { }
double MediaPlayer::duration() { return 0.0; }
void MediaPlayer::setSoundVolume(double volume) { m_soundVolume = volume; }
double MediaPlayer::soundVolume() { return m_soundVolume; }
void MediaPlayer::sleep() { }
void MediaPlayer::unsleep() { }
void MediaPlayer::preroll() { }
void MediaPlayer::setPlayFlags(int) { }
void MediaPlayer::hintBestResolution(int, int, void*) { }
void MediaPlayer::hintBestResForgetID(void*) { }
void MediaPlayer::leftMouseDown(const Event&, Rectangle&, Matrix&, Matrix&) { }
void MediaPlayer::leftMouseUp(const Event&, Rectangle&, Matrix&, Matrix&) { }
void MediaPlayer::mouseMoved(const Event&, Rectangle&, Matrix&, Matrix&) { }

void MediaPlayer::broadcastChange()
{
    // Each message holds a count of the player until it is delivered: queued for no view, it
    // would keep the player awake, never to sleep or be deleted, wherever no render tick runs.
    if (!broadcaster.hasAudience())
        return;
    m_media->m_playersLock.lock();
    // A sleeping player has no views to tell.
    bool awake = m_retainCount.load() > 0;
    if (awake)
        retain();
    m_media->m_playersLock.unlock();
    if (awake)
        broadcaster.broadcast(new MediaPlayerChangeMessage(this));
}

void* MediaPlayer::startCaptureFrame() { return nullptr; }
void* MediaPlayer::waitCaptureFrame(void*) { return nullptr; }
void MediaPlayer::reopen() { }
void MediaPlayer::close() { }

} // namespace orvel
