#pragma once

#include "browser/MBSlideShowParameter.h"
#include "browser/MBSlideshowMediaGiveBack.h"
#include "core/Lock.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <random>
#include <set>

namespace orvel {

class MediaPlayer;
class MediaView;
class View;

// The slideshow of the full-screen window's third tab. On the render tick it loads each
// media one step ahead, shows it for its time and changes to the next with a cut, a
// crossfade or a crossfade with scaling, using its two full-screen media views in turn.
class MBFullScreenSlideshowController : public ApplicationRenderThreadPeriodical {
public:
    enum State : int {
        Stopped = 0,
        LoadingFirst = 1,
        Showing = 2,
        InTransition = 3,
    };

    explicit MBFullScreenSlideshowController(View* tabView);
    virtual ~MBFullScreenSlideshowController();

    MBFullScreenSlideshowController(const MBFullScreenSlideshowController&) = delete;
    MBFullScreenSlideshowController& operator=(const MBFullScreenSlideshowController&) = delete;

    void renderThreadSpendTime() override;
    virtual void startSlideShow(MBSlideShowParameter& parameter, bool hideCursor);
    virtual void exit();
    // Advance at once (space).
    virtual void nextStep();

    // One tick of the show at the given time stamp (seconds).
    void tick(double now);
    // A new player of the media of the id, turned by the transform, retained; or null.
    static MediaPlayer* urlIDToPlayer(int urlID, SimpleRenderTransform transform);
    // Shuffles ids and transforms together, each id keeping its transform.
    static void shuffle(std::vector<int>& urlIDs, std::vector<SimpleRenderTransform>& transforms);
    // The process's generator of show orders, seeded once per run.
    static std::mt19937& randomGenerator();

    int state();
    int position();
    MediaView* frontView();
    MediaView* backView();
    // The running show's settings, as the engine uses them.
    MBSlideShowParameter parameter();

    // Where the engine reads the time; tests replace it.
    double (*clock)() { nullptr };

    MediaView* viewA { nullptr };
    MediaView* viewB { nullptr };

private:
    double transitionDuration() const;
    double now() const;
    void loadFirst(double now);
    void show(double now);
    void transit(double now);
    static void setZoom(MediaView*, double zoom);
    static void setAlpha(MediaView*, float alpha);
    static int mediaIDOf(MediaPlayer*);
    // The pictures of the views and the one being loaded; under m_lock.
    std::set<int> idsOnShow();
    // The view's picture leaves the screen; under m_lock.
    void leaveScreen(MediaView*);

    MediaView* m_views[2] { nullptr, nullptr };
    MediaPlayer* m_pendingPlayer { nullptr };
    int m_position { 0 };
    int m_frontIndex { 0 };
    int m_backIndex { 1 };
    double m_stateTime { 0.0 };
    int m_state { Stopped };
    bool m_advanceRequested { false };
    Lock m_lock;
    MBSlideShowParameter m_parameter;
    MBSlideshowMediaGiveBack m_giveBack;
};

} // namespace orvel
