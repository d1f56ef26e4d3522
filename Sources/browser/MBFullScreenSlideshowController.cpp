/*
 * Runs a slideshow as a small state machine driven by the render tick: the first media loads, then
 * showing and transition alternate until a show without loop reaches its last media. Two views
 * serve as front and back by index and swap roles after a crossfade, while a cut reuses the front
 * one. The next player is prepared in m_pendingPlayer during the showing. Starting, stepping and
 * leaving share this state with the tick under m_lock. Media that leave a view are noted in
 * m_giveBack and handed back once the lock is free.
 */
#include "browser/MBFullScreenSlideshowController.h"

#include "core/Timer.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "platform/linux/ApplicationService.h"
#include "render/Cursor.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace orvel {

namespace {

constexpr int fitToScreenFlags = MediaViewEnlargeToFrame | MediaViewShrinkToFit | MediaViewExactCenterX
    | MediaViewExactCenterY;
// Without the enlarge flag a small picture keeps its size, while one larger than the frame is
// still shrunk.
constexpr int shrinkOnlyFlags = fitToScreenFlags & ~MediaViewEnlargeToFrame;
// Crossfade with scaling always takes this long.
constexpr double scaleTransitionTime = 3.0;
// In a scaling crossfade the new picture shrinks from 1.4 to 1 while the old one shrinks from 1 to
// 0.8.
constexpr float incomingZoom = 1.4f;
constexpr float outgoingZoom = 0.8f;

// The media must be loaded and the player itself ready; either alone is not enough to start a
// change.
bool isReady(MediaPlayer* player)
{
    Media* media = player->media();
    return media && media->loadState.load() == MediaLoaded && player->isReady();
}

} // namespace

MBFullScreenSlideshowController::MBFullScreenSlideshowController(View* tabView)
{
    const Rectangle tab = tabView->frame();
    for (MediaView*& view : m_views) {
        view = new MediaView;
        view->setFrame({ 0, 0, tab.right - tab.left, tab.bottom - tab.top });
        view->setFrameFlags(0x18);
        view->link(tabView);
        view->setFlags(fitToScreenFlags);
        view->verifyOffsets();
        view->refresh(false);
        view->setBlendFunc(BlendFunc(6), BlendFunc(7));
    }
    viewA = m_views[0];
    viewB = m_views[1];
}

MBFullScreenSlideshowController::~MBFullScreenSlideshowController()
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    // A pending player still carries this object's own reference, so it has to be released here.
    if (m_pendingPlayer)
        m_pendingPlayer->release();
}

std::mt19937& MBFullScreenSlideshowController::randomGenerator()
{
    // Seeded at the first show of the run, so that every run has orders of its own.
    static std::mt19937 generator { std::random_device {}() };
    return generator;
}

// Each position i swaps with a random j from 0 to i, itself included, which makes all orders
// reachable. With ids 10, 20, 30, the picks j = 0 and then j = 1 give 20, 10, 30 and then 20, 30,
// 10. The transforms make the same swaps, as far as their list reaches.
void MBFullScreenSlideshowController::shuffle(std::vector<int>& urlIDs, std::vector<SimpleRenderTransform>& transforms)
{
    std::mt19937& random = randomGenerator();
    for (size_t i = 1; i < urlIDs.size(); ++i) {
        size_t j = random() % (i + 1);
        std::swap(urlIDs[i], urlIDs[j]);
        if (i < transforms.size() && j < transforms.size())
            std::swap(transforms[i], transforms[j]);
    }
}

MediaPlayer* MBFullScreenSlideshowController::urlIDToPlayer(int urlID, SimpleRenderTransform transform)
{
    MediaServer* server = MediaServer::server();
    Media* media = server ? server->getMedia(urlID, 0) : nullptr;
    if (!media)
        return nullptr;
    MediaPlayer* player = media->generatePlayer();
    media->orientation = transform;
    media->broadcastChange();
    // Only the reference from getMedia ends here; the player's own goes to the caller, who must
    // release it.
    media->release();
    return player;
}

double MBFullScreenSlideshowController::now() const { return clock ? clock() : Timer::timeStamp(); }

void MBFullScreenSlideshowController::setZoom(MediaView* view, double zoom)
{
    view->zoom = zoom;
    view->verifyOffsets();
    view->mirrorValues();
    view->refresh(false);
}

void MBFullScreenSlideshowController::setAlpha(MediaView* view, float alpha)
{
    // The first component is the alpha. The other three stay at 1, so only the opacity changes.
    view->tintColor = { alpha, 1, 1, 1 };
    view->refresh(false);
}

int MBFullScreenSlideshowController::mediaIDOf(MediaPlayer* player)
{
    Media* media = player ? player->media() : nullptr;
    return media ? media->urlID : 0;
}

// A media can be noted as left and be on show again, as when a single picture loops. This set
// tells the give-back which ids are still in use; 0 stands for no pending media.
std::set<int> MBFullScreenSlideshowController::idsOnShow()
{
    std::set<int> ids { mediaIDOf(m_pendingPlayer) };
    for (MediaView* view : m_views)
        ids.insert(view->linkedURLID());
    return ids;
}

// Must run before the view gets another player or null, because the id is read from what the view
// still shows.
void MBFullScreenSlideshowController::leaveScreen(MediaView* view) { m_giveBack.left(view->linkedURLID()); }

void MBFullScreenSlideshowController::startSlideShow(MBSlideShowParameter& parameter, bool hideCursor)
{
    // An empty list leaves a running show as it is.
    if (parameter.urlIDs.empty())
        return;
    m_advanceRequested = false;
    std::lock_guard hold(m_lock);
    // A show started over the running one: its pictures go.
    for (MediaView* view : m_views)
        leaveScreen(view);
    // Works on a copy, so bounding the times and shuffling leave the caller's parameter unchanged.
    m_parameter = parameter;
    // One transform per id from here on: missing ones become TransformNone and surplus ones are
    // cut. Later code indexes both lists by the same position.
    m_parameter.transforms.resize(m_parameter.urlIDs.size(), TransformNone);
    m_parameter.speed = MBSlideShowParameter::boundedTime(parameter.speed, MBSlideShowParameter::defaultSpeed);
    m_parameter.transitionTime
        = MBSlideShowParameter::boundedTime(parameter.transitionTime, MBSlideShowParameter::defaultTransitionTime);
    m_position = 0;
    m_state = LoadingFirst;
    m_stateTime = now();
    for (MediaView* view : m_views) {
        setAlpha(view, 1);
        setZoom(view, 1.0);
        view->setFlags(m_parameter.fitToScreen ? fitToScreenFlags : shrinkOnlyFlags);
        view->verifyOffsets();
        view->refresh(false);
    }
    if (m_parameter.randomOrder && m_parameter.urlIDs.size() >= 2)
        shuffle(m_parameter.urlIDs, m_parameter.transforms);
    if (MediaPlayer* left = std::exchange(m_pendingPlayer, nullptr)) {
        m_giveBack.left(mediaIDOf(left));
        left->release();
    }
    m_pendingPlayer = urlIDToPlayer(m_parameter.urlIDs[0], m_parameter.transforms[0]);
    // The front view gets the first player while it is still loading. m_pendingPlayer keeps its
    // reference until loadFirst finds the player ready and starts it.
    m_views[m_frontIndex]->setMediaPlayer(m_pendingPlayer);
    ApplicationService::registerRenderThreadPeriodical(this);
    if (hideCursor)
        HideCursor();
}

void MBFullScreenSlideshowController::exit()
{
    {
        // Keeps a tick out while the views and the pending player are emptied. The block ends
        // before the give-back, which runs without the lock, as in tick.
        std::lock_guard hold(m_lock);
        ApplicationService::unregisterRenderThreadPeriodical(this, false);
        for (MediaView* view : m_views) {
            leaveScreen(view);
            view->setMediaPlayer(nullptr);
        }
        if (MediaPlayer* left = std::exchange(m_pendingPlayer, nullptr)) {
            m_giveBack.left(mediaIDOf(left));
            left->release();
        }
    }
    // Nothing ticks any more to try again: what something else still holds stays parked.
    m_giveBack.giveBackAll();
    ShowCursor();
}

// Only leaves a request, which show reads on a tick. One made during a transition waits until that
// transition has ended.
void MBFullScreenSlideshowController::nextStep()
{
    std::lock_guard hold(m_lock);
    m_advanceRequested = true;
}

void MBFullScreenSlideshowController::renderThreadSpendTime() { tick(now()); }

// The part of a picture's time that the change takes up. A cut counts as 0, and the scaling
// crossfade ignores the transition time of the settings.
double MBFullScreenSlideshowController::transitionDuration() const
{
    switch (m_parameter.transition) {
    case MBSlideShowParameter::Cut:
        return 0.0;
    case MBSlideShowParameter::CrossfadeScale:
        return scaleTransitionTime;
    default:
        return double(float(m_parameter.transitionTime));
    }
}

void MBFullScreenSlideshowController::tick(double time)
{
    std::set<int> onShow;
    {
        std::lock_guard hold(m_lock);
        // These are separate tests on purpose: one tick can pass through several states. A first
        // media that has become ready lets show prepare the second at once, and a crossfade begun
        // in show gets its first step in the same tick.
        if (m_state == LoadingFirst)
            loadFirst(time);
        if (m_state == Showing)
            show(time);
        if (m_state == InTransition)
            transit(time);
        // Collected under the lock, after the states have moved on, so that it matches what the
        // views hold now.
        onShow = idsOnShow();
    }
    m_giveBack.giveBack(onShow);
}

void MBFullScreenSlideshowController::loadFirst(double time)
{
    if (!m_pendingPlayer || !isReady(m_pendingPlayer))
        return;
    m_state = Showing;
    m_pendingPlayer->setTimePosition(0.0);
    m_pendingPlayer->setTimeRate(1.0);
    // The time on show counts from here, so loading does not shorten it.
    m_stateTime = time;
    std::exchange(m_pendingPlayer, nullptr)->release();
}

void MBFullScreenSlideshowController::show(double time)
{
    const int count = int(m_parameter.urlIDs.size());
    const double T = transitionDuration();
    if (!m_pendingPlayer) {
        // Reached as soon as the last media is on show, since nothing is left to prepare. The
        // state becomes Stopped and the picture stays in its view.
        if (!m_parameter.loop && m_position >= count - 1) {
            m_state = Stopped;
            return;
        }
        // The position names the media being prepared, one ahead of the screen. With three media
        // it goes 1, 2, 0. If no player can be had, the next tick moves on to the following
        // position.
        m_position = m_position + 1 >= count ? 0 : m_position + 1;
        m_pendingPlayer = urlIDToPlayer(m_parameter.urlIDs[m_position], m_parameter.transforms[m_position]);
        if (m_pendingPlayer)
            m_pendingPlayer->setTimePosition(0.0);
    }
    bool due;
    MediaPlayer* current = m_views[m_frontIndex]->mediaPlayer();
    const double duration = current ? current->duration() : 0.0;
    if (m_parameter.useClipDuration && current && duration != 0.0 && std::isfinite(duration)) {
        // Starts the change early enough to end with the clip: at 10 seconds with T = 2 it is due
        // from about 7.99. A duration of 0 or one that is not finite uses the set speed instead.
        due = duration - current->timePosition() - 0.01 <= T;
    } else {
        // The crossfade is taken off the picture's time: speed 5 with T = 2 leaves 3 seconds. A
        // rest shorter than T becomes 0: speed 5 with T = 3 leaves 2, so the next change is due at
        // once.
        double shown = m_parameter.speed - T > 0 ? m_parameter.speed - T : 0.1;
        if (shown < T)
            shown = 0;
        due = time - m_stateTime >= shown;
    }
    if (!due && !m_advanceRequested)
        return;
    m_advanceRequested = false;
    // The current picture stays until the next player is ready; a change due by the set speed is
    // still due on later ticks.
    if (!m_pendingPlayer || !isReady(m_pendingPlayer))
        return;
    m_pendingPlayer->setTimeRate(1.0);
    if (m_parameter.transition == MBSlideShowParameter::Cut) {
        leaveScreen(m_views[m_frontIndex]);
        m_views[m_frontIndex]->setMediaPlayer(m_pendingPlayer);
    } else {
        m_state = InTransition;
        MediaView* incoming = m_views[m_backIndex];
        // Alpha and zoom are set before the player goes in, so the new picture does not flash up
        // at full strength.
        setAlpha(incoming, 0);
        if (m_parameter.transition == MBSlideShowParameter::CrossfadeScale)
            setZoom(incoming, incomingZoom);
        incoming->setMediaPlayer(m_pendingPlayer);
    }
    // The view has the player now. Clearing the pointer makes the next call of show prepare the
    // following media.
    std::exchange(m_pendingPlayer, nullptr)->release();
    m_stateTime = time;
}

void MBFullScreenSlideshowController::transit(double time)
{
    const double T = transitionDuration();
    const double elapsed = time - m_stateTime;
    const bool scaling = m_parameter.transition == MBSlideShowParameter::CrossfadeScale;
    // A transition of length 0 ends here too, before the division by T below.
    if (elapsed >= T) {
        // After the swap the old picture is at the back index. Below this block, where no swap has
        // happened, it is still at the front index.
        std::swap(m_frontIndex, m_backIndex);
        MediaView* outgoing = m_views[m_backIndex];
        MediaView* incoming = m_views[m_frontIndex];
        if (MediaPlayer* player = outgoing->mediaPlayer())
            player->setTimeRate(0.0);
        leaveScreen(outgoing);
        outgoing->setMediaPlayer(nullptr);
        setAlpha(incoming, 1);
        setZoom(incoming, 1.0);
        setAlpha(outgoing, 0);
        if (scaling)
            setZoom(outgoing, incomingZoom);
        m_stateTime = time;
        m_state = Showing;
        return;
    }
    const double p = elapsed / T;
    MediaView* outgoing = m_views[m_frontIndex];
    MediaView* incoming = m_views[m_backIndex];
    setAlpha(outgoing, float(1 - p));
    setAlpha(incoming, float(p));
    if (scaling) {
        // Halfway, at p = 0.5, the old picture is at 0.9 and the new one at 1.2, each with alpha
        // 0.5.
        setZoom(outgoing, outgoingZoom + (1 - p) * (1 - outgoingZoom));
        setZoom(incoming, 1 + (1 - p) * (incomingZoom - 1.0f));
    }
}

int MBFullScreenSlideshowController::state()
{
    std::lock_guard hold(m_lock);
    return m_state;
}

int MBFullScreenSlideshowController::position()
{
    std::lock_guard hold(m_lock);
    return m_position;
}

// Which of viewA and viewB this is changes at the end of a crossfade but not with a cut.
MediaView* MBFullScreenSlideshowController::frontView()
{
    std::lock_guard hold(m_lock);
    return m_views[m_frontIndex];
}

MediaView* MBFullScreenSlideshowController::backView()
{
    std::lock_guard hold(m_lock);
    return m_views[m_backIndex];
}

// A copy, with the times bounded and the ids in the order being shown.
MBSlideShowParameter MBFullScreenSlideshowController::parameter()
{
    std::lock_guard hold(m_lock);
    return m_parameter;
}

} // namespace orvel
