#pragma once

#include "core/Listener.h"
#include "core/Lock.h"
#include "core/Rectangle.h"
#include "core/Timer.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "render/BlendFunc.h"
#include "render/Color.h"
#include "render/Coordinate3D.h"
#include "render/Matrix.h"
#include "render/SimpleRenderTransform.h"
#include "ui/View.h"

#include <atomic>
#include <vector>

namespace orvel {

class Canvas;
class MediaPlayer;
class MediaPreview;
class MediaViewZoneSelectionChangeListener;

// How a media view places its media; owners combine them.
enum MediaViewFlag : int {
    // Centred, the offset truncated toward zero to a whole pixel.
    MediaViewCenterX = 1,
    MediaViewCenterY = 2,
    // Scaled up to the frame: keeping the aspect with MediaViewShrinkToFit, else each axis
    // stretched by itself.
    MediaViewEnlargeToFrame = 4,
    // Scaled down, keeping the aspect, when larger than the frame.
    MediaViewShrinkToFit = 8,
    // Dragging moves the media, a double click centres it again.
    MediaViewDragScroll = 16,
    // Centred without rounding; wins over the rounded centring.
    MediaViewExactCenterX = 32,
    MediaViewExactCenterY = 64,
    // The preview record's canvas is drawn instead of the player.
    MediaViewShowPreviewCanvas = 128,
};

// Shows one media through its player: fitted, zoomed and scrolled in its frame, turned by the
// media's display orientation, with a turning working icon while the media loads and a
// failure icon when it failed. The media shown before a switch stays up to 0.6 s while the
// next one loads. A mirror view (on another screen) follows everything this view shows. An
// editable selection zone, in the media's displayed pixels, can be laid over the media.
//
// Drawing and the loading tick run on the render thread, input and the setters on the main
// thread; the recursive lock guards the fields, and no outside call is made while holding it
// except to the players (whose busy count keeps them alive) and to the mirror's fields.
class MediaView : public View, public Listener, public ApplicationRenderThreadPeriodical {
public:
    MediaView();
    ~MediaView() override;

    void willBeDeleted() override;

    // Input (MediaViewInteraction.cpp).
    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void scrollWheel(const Event&) override;
    void mouseDrag(const Event&) override;
    bool rootMouseEvent(const Event&) override;
    void drawContent(RenderContext*, Rectangle frame) override;

    // Null removes the player.
    virtual void setMediaPlayer(MediaPlayer*);
    // The URL id of the shown media; -1 without a player.
    virtual int linkedURLID();
    // The attached player, without a reference; owners read it under their own media lock.
    MediaPlayer* mediaPlayer();
    virtual void setBlendFunc(BlendFunc source, BlendFunc destination);
    // The size the media takes on screen and its scales; every output is 0 while nothing can
    // be measured, and the fit scales are written only when it can.
    virtual void findMediaDisplaySize(float& width, float& height, float* zoomedScaleX = nullptr,
        float* zoomedScaleY = nullptr, float* fitScaleX = nullptr, float* fitScaleY = nullptr);
    // The view is retained; it is given this view's player and flags.
    virtual void setMirrorView(MediaView*);
    // Copies zoom, offsets and zone into the mirror.
    virtual void mirrorValues();
    // Brings the zone inside the displayed media; an empty zone becomes the whole media.
    virtual void setupSelectionZone();
    // While a player loads: turns the working icon, and ends the loading when it is over.
    void renderThreadSpendTime() override;
    // A player's change message redraws the view.
    void handle(Message*) override;
    // With MediaViewDragScroll, keeps at least 64 view pixels of the media inside the frame.
    virtual void verifyOffsets();
    virtual void drawZoneSelection(RenderContext*, Rectangle frame, MediaPreview* record, float width, float height,
        SimpleRenderTransform transform, float* canvasScaleX, float* canvasScaleY);

    // Down the whole mirror chain.
    void setFlags(int flags);
    int flags();
    // The mapping from the pixels of a canvas of canvasWidth x canvasHeight showing the
    // record's media into a frame of the given size (its origin does not matter); false,
    // writing nothing, when nothing can be placed.
    bool setupMatrix(Rectangle frame, MediaPreview* record, float canvasWidth, float canvasHeight,
        SimpleRenderTransform transform, Matrix& matrix, float* canvasScaleX, float* canvasScaleY);
    // The media and the zone in view coordinates, and the top-left corners of the eight
    // handle squares (whose w the caller sets).
    void findZoneSelectionInfo(Matrix& matrix, Rectangle& zoneInView, Rectangle& mediaInView, Coordinate3D* handles,
        int width, int height);
    // Limits one edge (0 left, 1 top, 2 right, 3 bottom) or a whole moved zone (4) to the
    // media of width x height and to the smallest zone.
    static void mouseDragZoneLimitRect(int edge, Rectangle& zone, int width, int height);

    // The part of the zone the last press took: -1 nothing, 0 to 7 a handle, 8 the whole zone.
    int dragHandle() const { return m_dragHandle; }

    static constexpr double previousPlayerHoldTime = 0.6;
    static constexpr double doubleClickTime = 0.3;
    static constexpr float minimumZoneSize = 20;
    static constexpr float handleSize = 10;
    // View pixels of the media that stay inside the frame while drag-scrolling.
    static constexpr double scrollMargin = 64;

    // Written directly by the owners; after changing zoom they call verifyOffsets(),
    // mirrorValues() where there is a mirror, and refresh(false).
    double zoom { 1.0 };
    bool smoothScaling { true };
    Color tintColor { 1, 1, 1, 1 };
    bool zoneSelectionEnabled { false };
    // In displayed-media pixels: the media at its own size, after its orientation.
    Rectangle zone {};
    MediaViewZoneSelectionChangeListener* zoneListener { nullptr };
    // Media pixels; 0, 0 is the centred position.
    double offsetX { 0.0 };
    double offsetY { 0.0 };

private:
    // What a switch or the end of loading leaves to do once the lock is released.
    struct Release {
        std::vector<MediaPlayer*> players;
        bool unregisterPeriodical { false };
        bool registerPeriodical { false };
    };

    void dropPlayer(MediaPlayer*& player, Release&);
    void finish(Release&);
    void letPlayerGo(MediaPlayer*, bool now);
    // The record's media size after the orientation, rounded as the zone needs it.
    static void displayedSize(MediaPreview* record, SimpleRenderTransform, int& width, int& height);
    void drawStatusIcon(RenderContext*, Rectangle frame, bool failed, bool hasThumbnail);
    // The interactive media's share of a mouse event; false when it is not one.
    template<typename Call> bool sendToInteractivePlayer(Call&& call);

    MediaView* m_mirrorView { nullptr };
    MediaPlayer* m_player { nullptr };
    MediaPlayer* m_previousPlayer { nullptr };
    Lock m_lock;
    Timer m_switchTimer;
    int m_dragHandle { -1 };
    double m_spinnerAngle { 0.0 };
    double m_spinnerTime { 0.0 };
    double m_dragAnchorX { 0.0 };
    double m_dragAnchorY { 0.0 };
    double m_lastClickTime { 0.0 };
    std::atomic<int> m_flags { 0 };
    BlendFunc m_blendSource { BlendFunc::One };
    BlendFunc m_blendDestination { BlendFunc::Zero };
};

} // namespace orvel
