#pragma once

#include "platform/linux/RenderThreadBroadcaster.h"

#include <atomic>

namespace orvel {

class Media;
class RenderContext;
struct Color;
struct Event;
struct Matrix;
struct Rectangle;

// Shows one media: draws its current image or frame and plays it in time. Views that show a
// player listen to its broadcaster and hear of its changes on the render thread. A player whose
// count reaches 0 sleeps, parked by its media for reuse; the media deletes it when it goes.
class MediaPlayer {
public:
    // Retains the media and joins its active players with a count of 1 for the caller.
    explicit MediaPlayer(Media*);
    virtual ~MediaPlayer();

    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    virtual void retain();
    // Hands the player back to its media, which parks it at a count of 0.
    virtual void release();
    virtual void render(RenderContext*, Color modulate, Color add);
    virtual Media* media();
    virtual bool isReady();
    virtual void setTimeRate(double);
    virtual double timeRate();
    virtual void setTimePosition(double);
    virtual double timePosition();
    virtual void stepForward();
    virtual void stepBackward();
    virtual double duration();
    virtual void setSoundVolume(double);
    virtual double soundVolume();
    virtual void sleep();
    virtual void unsleep();
    virtual void preroll();
    virtual void setPlayFlags(int);
    virtual void hintBestResolution(int width, int height, void* requester);
    virtual void hintBestResForgetID(void* requester);
    virtual void leftMouseDown(const Event&, Rectangle& frame, Matrix& transform, Matrix& inverse);
    virtual void leftMouseUp(const Event&, Rectangle& frame, Matrix& transform, Matrix& inverse);
    virtual void mouseMoved(const Event&, Rectangle& frame, Matrix& transform, Matrix& inverse);
    // Queues a change message for the views, unless the player sleeps.
    virtual void broadcastChange();
    // A capture token, and the captured frame as a retained canvas.
    virtual void* startCaptureFrame();
    virtual void* waitCaptureFrame(void* token);
    virtual void reopen();
    virtual void close();

    int retainCount() const { return m_retainCount.load(std::memory_order_acquire); }
    // Uses in progress outside the locks that hand the player out (broadcasts, a view's drawing);
    // a parked player is deleted only once it is back to 0.
    void beginUse() { m_busyCount.fetch_add(1); }
    void endUse() { m_busyCount.fetch_sub(1); }
    // Calls between beginUse and endUse still running.
    int useCount() const { return m_busyCount.load(); }

    RenderThreadBroadcaster broadcaster;
    int playFlags { 0 };
    // Bit 0 is set by the media view around a render call.
    std::atomic<int> renderFlags { 0 };

protected:
    Media* m_media;
    double m_soundVolume { 1.0 };

private:
    friend class Media;

    std::atomic<int> m_retainCount { 1 };
    std::atomic<int> m_busyCount { 0 };
};

} // namespace orvel
