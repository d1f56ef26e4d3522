/*
 * Measures, places and paints the media of a player, and manages the change from one player to the
 * next. A switch moves players between the current and previous slots under m_lock, collects the
 * references to give up in a Release, and lets finish carry it out once the lock is free. Drawing
 * and measuring take a snapshot under the same lock, mark the player busy with beginUse, and work
 * unlocked until endUse. The fit comes from one shared routine, so setupMatrix, which places the
 * media, and findMediaDisplaySize, which feeds the scroll limits, agree on it. While a media
 * loads, a periodical tick turns the icon and retires the previous player.
 */
#include "media/MediaView.h"

#include "core/Message.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPlayerChangeMessage.h"
#include "media/MediaPreview.h"
#include "media/MediaViewZoneSelectionChangeListener.h"
#include "platform/linux/ApplicationService.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace orvel {

namespace {

constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;
constexpr float threeHalvesPi = 4.712389f;
// Multiplied by the timestamp difference between two ticks; the negative sign makes the angle fall
// as time passes.
constexpr double spinnerSpeed = -4.0;

// Values outside the eight orientations are drawn unturned.
SimpleRenderTransform shownTransform(SimpleRenderTransform transform)
{
    return transform < TransformNone || transform > TransformFlipYRotate90CC ? TransformNone : transform;
}

// The scales that fit a W x H media into a fw x fh frame, before the zoom; all sizes positive.
void fitScales(int flags, float fw, float fh, float W, float H, float& sx, float& sy)
{
    // With both sides too large the smaller ratio wins, so the whole media fits: 200 x 100 in a
    // 100 x 100 frame gives min(0.5, 1) = 0.5, shown as 100 x 50.
    if (flags & MediaViewShrinkToFit) {
        bool wider = W > fw;
        bool higher = H > fh;
        float s = 1.0f;
        if (wider && higher)
            s = std::min(fw / W, fh / H);
        else if (wider)
            s = fw / W;
        else if (higher)
            s = fh / H;
        if ((wider || higher) && s != 1.0f) {
            sx = sy = s;
        } else if (flags & MediaViewEnlargeToFrame) {
            // Reached when the media is larger than the frame on neither axis. The smaller factor
            // keeps it inside: 50 x 20 in 100 x 100 gives 2 across and 5 down, so 2 is used and it
            // shows as 100 x 40.
            float across = fw / W;
            float down = fh / H;
            sx = sy = across > down ? down : across;
        } else {
            sx = sy = 1.0f;
        }
    } else if (flags & MediaViewEnlargeToFrame) {
        // Without the shrink flag each axis fills the frame by itself, which can also reduce one:
        // 200 x 50 in 100 x 100 gives 0.5 and 2.
        sx = fw / W;
        sy = fh / H;
    } else {
        sx = sy = 1.0f;
    }
}

float snappedToOne(float scale)
{
    // Absorbs small rounding errors: 0.99995 becomes exactly 1, while 0.999 is left alone.
    return scale >= 0.9999f && scale <= 1.0001f ? 1.0f : scale;
}

// The offset that centres a span of the given length in the frame's length.
float centring(int flags, int exactFlag, int roundedFlag, float frameLength, float length)
{
    // Negative when the span is longer than the frame. A length of 125 in a frame of 100 gives
    // -12.5, which the exact flag keeps and the rounded flag turns into -12. Without either flag
    // the span starts at the frame's edge.
    float centred = frameLength * 0.5f - length * 0.5f;
    if (flags & exactFlag)
        return centred;
    if (flags & roundedFlag)
        return float(int(centred));
    return 0.0f;
}

// Angles in radians about each axis. A flip is a half turn about the other axis: turning about y
// negates x, which mirrors the picture left to right. setupMatrix makes up for where the turn
// leaves the picture, so the two switches have to change together.
void rotationAngles(SimpleRenderTransform transform, float& x, float& y, float& z)
{
    x = y = z = 0;
    switch (transform) {
    case TransformRotate90: z = threeHalvesPi; break;
    case TransformRotate180: z = pi; break;
    case TransformRotate90CC: z = halfPi; break;
    case TransformFlipX: y = pi; break;
    case TransformFlipY: x = pi; break;
    case TransformFlipXRotate90CC: x = pi; z = halfPi; break;
    case TransformFlipYRotate90CC: y = pi; z = halfPi; break;
    default: break;
    }
}

} // namespace

MediaView::MediaView() = default;

MediaView::~MediaView()
{
    // Normally done by willBeDeleted already; here for views deleted directly.
    willBeDeleted();
}

// May run twice, from the owner and again from the destructor: the slots are emptied as they are
// read, so a second run finds no reference left to give up.
void MediaView::willBeDeleted()
{
    // Called before m_lock is taken, because the tick being unregistered takes that lock as well.
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    MediaPlayer* player = nullptr;
    MediaPlayer* previous = nullptr;
    MediaView* mirror = nullptr;
    {
        std::lock_guard guard(m_lock);
        player = std::exchange(m_player, nullptr);
        previous = std::exchange(m_previousPlayer, nullptr);
        mirror = std::exchange(m_mirrorView, nullptr);
    }
    if (player)
        letPlayerGo(player, true);
    if (previous)
        letPlayerGo(previous, true);
    if (mirror)
        mirror->release();
    // Queued removals of earlier switches may still be pending.
    removeFromAllBroadcasters();
    View::willBeDeleted();
}

// Undoes what attaching and drawing left on the player: the listener, this view's resolution hint
// and the reference. The reference goes last, since it may be the one keeping the player alive.
void MediaView::letPlayerGo(MediaPlayer* player, bool now)
{
    player->broadcaster.unregisterListener(this, now);
    player->hintBestResForgetID(this);
    player->release();
}

// Call with m_lock held. The slot's reference moves into the release list and the slot becomes
// null; nothing is given up until finish runs. An empty slot is ignored.
void MediaView::dropPlayer(MediaPlayer*& player, Release& release)
{
    if (!player)
        return;
    release.players.push_back(player);
    player = nullptr;
}

// Must run after m_lock is released, and once for each Release, since every listed player holds
// one reference to give up.
void MediaView::finish(Release& release)
{
    for (MediaPlayer* player : release.players)
        letPlayerGo(player, false);
    if (release.unregisterPeriodical)
        ApplicationService::unregisterRenderThreadPeriodical(this, false);
    if (release.registerPeriodical)
        ApplicationService::registerRenderThreadPeriodical(this);
}

void MediaView::setFlags(int flags)
{
    MediaView* mirror = nullptr;
    {
        std::lock_guard guard(m_lock);
        m_flags = flags;
        mirror = m_mirrorView;
        // Retained while still locked, so that another thread replacing the mirror cannot free it
        // before it is used below.
        if (mirror)
            mirror->retain();
    }
    // Outside the lock: the mirror refreshes, which takes the tree's locks.
    if (mirror) {
        mirror->setFlags(flags);
        mirror->release();
    }
    // The new flags may have switched drag-scrolling on, and offsets are only limited while it is.
    verifyOffsets();
    refresh(false);
}

int MediaView::flags() { return m_flags.load(); }

MediaPlayer* MediaView::mediaPlayer()
{
    std::lock_guard guard(m_lock);
    return m_player;
}

int MediaView::linkedURLID()
{
    std::lock_guard guard(m_lock);
    return m_player ? m_player->media()->urlID : -1;
}

void MediaView::setBlendFunc(BlendFunc source, BlendFunc destination)
{
    {
        std::lock_guard guard(m_lock);
        m_blendSource = source;
        m_blendDestination = destination;
    }
    refresh(false);
}

void MediaView::handle(Message* message)
{
    if (message->id() == MediaPlayerChangeMessage::messageID)
        refresh(false);
}

// Builds shift * turn * scale: a canvas pixel is scaled first, then turned about the origin, then
// moved into place. The outputs are written only after the size check has passed.
bool MediaView::setupMatrix(Rectangle frame, MediaPreview* record, float canvasWidth, float canvasHeight,
    SimpleRenderTransform transform, Matrix& matrix, float* canvasScaleX, float* canvasScaleY)
{
    transform = shownTransform(transform);
    float W = float(record->width);
    float H = float(record->height);
    float fw = frame.right - frame.left;
    float fh = frame.bottom - frame.top;
    // A quarter turn exchanges the sides, so from here on W and H are the sizes as displayed, and
    // the canvas sizes are exchanged to match.
    if (swapsSides(transform)) {
        std::swap(W, H);
        std::swap(canvasWidth, canvasHeight);
    }
    // Guards the divisions below. Written as negated comparisons so that a NaN size is refused
    // too, which a test for <= 0 would let through.
    if (!(fw > 0) || !(fh > 0) || !(W > 0) || !(H > 0) || !(canvasWidth > 0) || !(canvasHeight > 0))
        return false;

    int flags = m_flags;
    float sx = 1;
    float sy = 1;
    fitScales(flags, fw, fh, W, H, sx, sy);
    float scaleX = float(double(sx) * zoom);
    float scaleY = float(double(sy) * zoom);
    if (flags & MediaViewShrinkToFit) {
        scaleX = snappedToOne(scaleX);
        scaleY = snappedToOne(scaleY);
    }
    // Centres the zoomed size, so a media zoomed beyond its frame gets a negative offset and
    // overflows both sides equally.
    float ox = centring(flags, MediaViewExactCenterX, MediaViewCenterX, fw, scaleX * W);
    float oy = centring(flags, MediaViewExactCenterY, MediaViewCenterY, fh, scaleY * H);
    // The scroll offsets are in media pixels and need scaling, while the centring is already in
    // view pixels: offsetX 10 at scale 2 moves the media by 20.
    float tx = float(double(scaleX) * offsetX + double(ox));
    float ty = float(double(scaleY) * offsetY + double(oy));
    // The turn is about the origin and can swing the media to negative coordinates; adding its
    // displayed extent brings it back. At scale 1, a half turn sends the far corner of a 100 x 50
    // media to (-100, -50), and the shift by (100, 50) puts it at (0, 0).
    switch (transform) {
    case TransformRotate90:
    case TransformFlipX: tx += scaleX * W; break;
    case TransformRotate180:
    case TransformFlipYRotate90CC:
        tx += scaleX * W;
        ty += scaleY * H;
        break;
    case TransformRotate90CC:
    case TransformFlipY: ty += scaleY * H; break;
    default: break;
    }

    // Converts from canvas pixels to view pixels, as the canvas may be smaller than the media: a
    // 100 wide canvas for a 400 wide media at scale 0.5 gives 0.5 * 4 = 2, so it covers 200 view
    // pixels.
    float a = scaleX * (W / canvasWidth);
    float b = scaleY * (H / canvasHeight);
    if (canvasScaleX)
        *canvasScaleX = a;
    if (canvasScaleY)
        *canvasScaleY = b;

    Matrix result = Matrix::identity();
    result.m[12] = tx;
    result.m[13] = ty;
    if (transform != TransformNone) {
        Matrix rotation;
        float x, y, z;
        rotationAngles(transform, x, y, z);
        rotation.setRotate(x, y, z);
        result = result * rotation;
    }
    // Scaling the first two columns after the multiplication applies the scale to the canvas's own
    // axes, before the turn.
    for (int i = 0; i < 4; ++i) {
        result.m[i] *= a;
        result.m[4 + i] *= b;
    }
    result.kind = Matrix::General;
    matrix = result;
    return true;
}

void MediaView::findMediaDisplaySize(float& width, float& height, float* zoomedScaleX, float* zoomedScaleY,
    float* fitScaleX, float* fitScaleY)
{
    width = height = 0;
    if (zoomedScaleX)
        *zoomedScaleX = 0;
    if (zoomedScaleY)
        *zoomedScaleY = 0;
    Rectangle frame = this->frame();

    MediaPlayer* player = nullptr;
    int flags = 0;
    double zoomFactor = 1.0;
    {
        std::lock_guard guard(m_lock);
        if (!m_player)
            return;
        player = m_player;
        // Taken under the lock, so a switch on another thread cannot let the player go while it is
        // measured unlocked. Each return after this point needs its endUse.
        player->beginUse();
        flags = m_flags;
        zoomFactor = zoom;
    }
    Media* media = player->media();
    MediaPreview* record = nullptr;
    if (player->isReady()) {
        record = media->grabPreview();
    } else if (Canvas* thumbnail = media->highResThumbnail()) {
        // Only the thumbnail's existence matters here: a loading media is measured once it has
        // something to show.
        thumbnail->release();
        record = media->grabPreview();
    }
    if (!record) {
        player->endUse();
        return;
    }

    float W = float(record->width);
    float H = float(record->height);
    if (record->mediaType == MediaTypeSound) {
        // A sound has nothing to show.
        width = height = -1;
        // Makes the size test below fail, so the -1 results stay and the scales remain 0, which
        // verifyOffsets takes as nothing to limit.
        W = H = -1;
    }
    if (swapsSides(shownTransform(media->orientation.load())))
        std::swap(W, H);
    float fw = frame.right - frame.left;
    float fh = frame.bottom - frame.top;
    if (fw > 0 && fh > 0 && W > 0 && H > 0) {
        float sx = 1;
        float sy = 1;
        // Same fit as in setupMatrix, but without the snapping to 1, so the two can differ by up
        // to about 0.0001 in scale.
        fitScales(flags, fw, fh, W, H, sx, sy);
        width = float(double(W * sx) * zoomFactor);
        height = float(double(H * sy) * zoomFactor);
        if (fitScaleX)
            *fitScaleX = sx;
        if (fitScaleY)
            *fitScaleY = sy;
        if (zoomedScaleX)
            *zoomedScaleX = float(double(sx) * zoomFactor);
        if (zoomedScaleY)
            *zoomedScaleY = float(double(sy) * zoomFactor);
    }
    record->release();
    player->endUse();
}

// Works in media pixels, the unit of the offsets, by dividing view lengths by the zoomed scales. A
// 200 wide frame at scale 2 counts as 100, and the 64 pixel margin as 32.
void MediaView::verifyOffsets()
{
    if (!(flags() & MediaViewDragScroll) || (offsetX == 0 && offsetY == 0))
        return;
    float w = 0;
    float h = 0;
    float zx = 0;
    float zy = 0;
    findMediaDisplaySize(w, h, &zx, &zy);
    // Zero scales mean no player, no measurable media or a sound; going on would divide by zero.
    if (zx == 0 || zy == 0)
        return;
    Rectangle frame = this->frame();
    double fw = (frame.right - frame.left) / zx;
    double fh = (frame.bottom - frame.top) / zy;
    double W = w / zx;
    double H = h / zy;
    double mx = scrollMargin / zx;
    double my = scrollMargin / zy;

    std::lock_guard guard(m_lock);
    // At zoom 1 the media always returns to its centred position, whatever was scrolled before.
    if (zoom == 1.0)
        offsetX = offsetY = 0;
    // With a frame of 100, a media of 200 and a margin of 32, the left edge is at offsetX - 50 and
    // may not pass 68, so offsetX stops at 118.
    double left = fw / 2 - W / 2 + offsetX;
    double top = fh / 2 - H / 2 + offsetY;
    if (left > fw - mx)
        offsetX = fw - mx - fw / 2 + W / 2;
    if (top > fh - my)
        offsetY = fh - my - fh / 2 + H / 2;
    // Computed after the corrections above, so it sees the adjusted offsets. In the same example
    // the right edge, offsetX + 150, may not fall below 32, so offsetX stops at -118.
    double right = fw / 2 + W / 2 + offsetX;
    double bottom = fh / 2 + H / 2 + offsetY;
    if (right < mx)
        offsetX = mx - fw / 2 - W / 2;
    if (bottom < my)
        offsetY = my - fh / 2 - H / 2;
}

void MediaView::drawContent(RenderContext* context, Rectangle frame)
{
    MediaPlayer* player = nullptr;
    MediaPreview* record = nullptr;
    Canvas* thumbnail = nullptr;
    SimpleRenderTransform orientation = TransformNone;
    int flags = 0;
    BlendFunc source;
    BlendFunc destination;
    {
        std::lock_guard guard(m_lock);
        if (!m_player)
            return;
        player = m_player;
        // The record and the thumbnail each carry a reference, released at the end or when the
        // previous player takes over. The thumbnail needs no release in that case, as the
        // condition requires it to be null.
        record = player->media()->grabPreview();
        thumbnail = player->media()->highResThumbnail();
        orientation = player->media()->orientation.load();
        if (!player->isReady() && m_previousPlayer && !thumbnail) {
            // The new media has nothing to show yet: the previous one stays up meanwhile.
            if (record)
                record->release();
            player = m_previousPlayer;
            record = player->media()->grabPreview();
            thumbnail = player->media()->highResThumbnail();
            orientation = player->media()->orientation.load();
        }
        // Marks whichever player was chosen as busy before unlocking, so a switch during the
        // drawing cannot destroy it.
        player->beginUse();
        flags = m_flags;
        source = m_blendSource;
        destination = m_blendDestination;
    }
    Media* media = player->media();

    if (flags & MediaViewShowPreviewCanvas) {
        context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        Canvas* canvas = record ? record->canvas : nullptr;
        Matrix matrix;
        if (canvas && setupMatrix(frame, record, float(record->pictureWidth), float(record->pictureHeight),
                          orientation, matrix, nullptr, nullptr)) {
            context->setTransform(matrix);
            context->setBlend(source, destination);
            context->drawCanvas(canvas, 0, 0, 0, float(canvas->width()), float(canvas->height()), tintColor,
                { 0, 0, 0, 0 }, TransformNone, 0, 0, 0, false);
            context->setTransform(Matrix::identity());
        }
    } else if (player->isReady()) {
        Matrix matrix;
        float a = 0;
        float b = 0;
        float W = record ? float(record->width) : 0;
        float H = record ? float(record->height) : 0;
        if (record && setupMatrix(frame, record, W, H, orientation, matrix, &a, &b)) {
            context->setTransform(matrix);
            // Tells the player how large this view shows it: a 4000 pixel wide media at a = 0.25
            // asks for 1000. The hint is kept per view and withdrawn in letPlayerGo.
            player->hintBestResolution(int(W * a), int(H * b), this);
            context->setBlend(source, destination);
            int renderFlags = player->renderFlags.load();
            // The flag is set for this draw alone and the old value put back after it, because the
            // player can be shared, for instance with a mirror that has its own smoothScaling.
            if (!smoothScaling)
                player->renderFlags = renderFlags | 1;
            player->render(context, tintColor, { 0, 0, 0, 0 });
            player->renderFlags = renderFlags;
            context->setTransform(Matrix::identity());
            if (zoneSelectionEnabled)
                drawZoneSelection(context, frame, record, W, H, orientation, &a, &b);
        }
    } else {
        context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        Matrix matrix;
        // The matrix maps the thumbnail onto the area of the full media, using the record's size,
        // so the picture does not jump when the player takes over.
        if (thumbnail && record
            && setupMatrix(frame, record, float(thumbnail->width()), float(thumbnail->height()), orientation, matrix,
                nullptr, nullptr)) {
            context->setTransform(matrix);
            context->setBlend(source, destination);
            context->drawCanvas(thumbnail, 0, 0, 0, float(thumbnail->width()), float(thumbnail->height()), tintColor,
                { 0, 0, 0, 0 }, TransformNone, 0, 0, 0, false);
            context->setTransform(Matrix::identity());
        }
        drawStatusIcon(context, frame, media->loadState.load() == MediaLoadFailed, thumbnail != nullptr);
    }

    player->endUse();
    if (thumbnail)
        thumbnail->release();
    if (record)
        record->release();
}

void MediaView::drawStatusIcon(RenderContext* context, Rectangle frame, bool failed, bool hasThumbnail)
{
    Canvas* icon = GetDefaultImage(failed ? UnknownIconImage : WorkingIconImage);
    double angle = 0;
    {
        std::lock_guard guard(m_lock);
        // Resets the angle so the failure icon stands upright instead of keeping the last turn of
        // the working icon.
        if (failed)
            m_spinnerAngle = 0;
        angle = m_spinnerAngle;
    }
    // A thumbnail already shows that something is there, so the working icon is left out over it;
    // the failure icon is drawn in either case.
    if (!icon || (!failed && hasThumbnail))
        return;
    float iconWidth = float(icon->width());
    float iconHeight = float(icon->height());
    float fw = frame.right - frame.left;
    float fh = frame.bottom - frame.top;
    float x = float(int(frame.left + fw * 0.5f - iconWidth * 0.5f));
    float y = float(int(frame.top + fh * 0.5f - iconHeight * 0.5f));
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    auto draw = [&](float left, float top, Color color) {
        context->drawCanvas(icon, left, top, 0, iconWidth, iconHeight, color, { 0, 0, 0, 0 }, TransformNone,
            left + iconWidth / 2, top + iconHeight / 2, float(angle), false);
    };
    // A black copy one pixel right and down, drawn first so that it lies under the icon as a
    // shadow.
    if (failed)
        draw(x + 1, y + 1, Color::black);
    draw(x, y, UILightColor);
}

void MediaView::setMediaPlayer(MediaPlayer* player)
{
    Release release;
    bool tellZoneListener = false;
    MediaView* mirror = nullptr;
    bool rootMouseEvents = false;
    {
        std::lock_guard guard(m_lock);
        // Restarted even when the same player is set again, which also prolongs the time a
        // previous player may stay up.
        m_switchTimer.restart();
        if (player == m_player)
            return;
        MediaPlayer* old = m_player;
        m_player = player;
        if (!player) {
            dropPlayer(m_previousPlayer, release);
            release.unregisterPeriodical = true;
            dropPlayer(old, release);
        } else {
            player->retain();
            player->broadcaster.registerListener(this);
            // Only noted here and applied after unlocking; without a player it stays false, which
            // turns the root events off.
            rootMouseEvents = player->media()->interactiveLevel() == 1;
            bool canShow = true;
            if (!player->isReady()) {
                m_spinnerAngle = 0;
                // Starts the clock at this load, so the first tick does not add the time since an
                // earlier one to the angle.
                m_spinnerTime = Timer::timeStamp();
                release.registerPeriodical = true;
                Canvas* thumbnail = player->media()->highResThumbnail();
                canShow = thumbnail != nullptr;
                if (thumbnail)
                    thumbnail->release();
            }
            if (old) {
                Canvas* oldThumbnail = old->media()->highResThumbnail();
                bool oldCanShow = old->isReady() || oldThumbnail;
                if (oldThumbnail)
                    oldThumbnail->release();
                // The old player is kept only if it can be shown and the new one cannot yet. When
                // both slots hold the same player, as after going from A to B and back to A before
                // B could show anything, each has its own reference, and only the current slot's
                // is dropped.
                if (old == m_previousPlayer || canShow || !oldCanShow) {
                    dropPlayer(old, release);
                } else {
                    // The old player's reference moves over to the previous slot.
                    dropPlayer(m_previousPlayer, release);
                    m_previousPlayer = old;
                }
            }
        }
        setupSelectionZone();
        if (player && m_mirrorView) {
            mirror = m_mirrorView;
            mirror->retain();
        }
        tellZoneListener = zoneSelectionEnabled && zoneListener;
    }
    finish(release);
    // Outside the lock: both take the tree's locks, which come before the view's own.
    setNeedsRootMouseEvents(rootMouseEvents);
    if (mirror) {
        // The order matters: a new player makes the mirror adjust its own zone, and mirrorValues
        // then replaces that zone with this view's.
        mirror->setMediaPlayer(player);
        mirror->setFlags(flags());
        mirrorValues();
        mirror->release();
    }
    if (tellZoneListener)
        zoneListener->mediaViewZoneSelectionChanged();
    verifyOffsets();
    refresh(false);
}

void MediaView::renderThreadSpendTime()
{
    Release release;
    bool loadingEnded = false;
    bool tellZoneListener = false;
    {
        std::lock_guard guard(m_lock);
        double now = Timer::timeStamp();
        // A failed load counts as ended, otherwise the tick would run on for as long as the player
        // stays.
        if (m_player && !m_player->isReady() && m_player->media()->loadState.load() != MediaLoadFailed) {
            // Advancing by elapsed time keeps the turning speed independent of how often the tick
            // runs: a difference of 0.05 adds -0.2 to the angle.
            m_spinnerAngle += (now - m_spinnerTime) * spinnerSpeed;
            m_spinnerTime = now;
        } else {
            // Also reached when the player was removed. The previous player goes at once, without
            // waiting for its hold time, and the zone is checked again now that the media may be
            // measurable.
            loadingEnded = true;
            release.unregisterPeriodical = true;
            dropPlayer(m_previousPlayer, release);
            setupSelectionZone();
            tellZoneListener = zoneSelectionEnabled && zoneListener;
        }
        // Ends the hold while the new media is still loading; from then on only the working icon
        // is drawn until it has a picture.
        if (m_previousPlayer && m_switchTimer.elapsed() > previousPlayerHoldTime)
            dropPlayer(m_previousPlayer, release);
    }
    finish(release);
    if (loadingEnded && tellZoneListener)
        zoneListener->mediaViewZoneSelectionChanged();
    refresh(false);
}

void MediaView::setMirrorView(MediaView* view)
{
    MediaPlayer* player = nullptr;
    MediaView* old = nullptr;
    {
        std::lock_guard guard(m_lock);
        if (view == m_mirrorView)
            return;
        old = m_mirrorView;
        m_mirrorView = view;
        if (view)
            view->retain();
        player = m_player;
        // Keeps the player alive between unlocking and the mirror taking its own reference in
        // setMediaPlayer.
        if (player)
            player->retain();
    }
    if (old)
        old->release();
    if (!view) {
        if (player)
            player->release();
        return;
    }
    // Passes null on too, which clears a player the new mirror may still have. Zoom, offsets and
    // zone are not copied here; that is left to mirrorValues.
    view->setMediaPlayer(player);
    if (player)
        player->release();
    view->setFlags(flags());
}

void MediaView::mirrorValues()
{
    MediaView* mirror = nullptr;
    {
        std::lock_guard guard(m_lock);
        mirror = m_mirrorView;
        if (!mirror)
            return;
        mirror->retain();
        mirror->zoom = zoom;
        mirror->offsetX = offsetX;
        mirror->offsetY = offsetY;
        mirror->zone = zone;
    }
    // The mirror's frame can have another size, so the copied offsets are limited again by its own
    // measurements. This goes one mirror down, not along the chain as setFlags does.
    mirror->verifyOffsets();
    mirror->refresh(false);
    mirror->release();
}

} // namespace orvel
