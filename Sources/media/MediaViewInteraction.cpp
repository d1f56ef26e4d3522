/*
 * Turns mouse events on a media view into one of three things: a call on the interactive player, a
 * change of the selection zone, or a scroll of the picture. leftMouseDown chooses the handle and
 * sets the anchor, and mouseDrag then applies the distance from that anchor and moves it along.
 * The zone is kept in pixels of the media as displayed, while findZoneSelectionInfo maps it into
 * the view for both hit testing and drawing. Drag state, offsets and the player are used under
 * m_lock, and mouseDrag lets go of it before refreshing the view or telling the listener.
 */
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaView.h"
#include "media/MediaViewZoneSelectionChangeListener.h"
#include "platform/linux/Event.h"
#include "render/Palette.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvel {

namespace {

// These values name an edge to limit and are separate from the handle numbers 0 to 8 that dragZone
// takes.
enum ZoneEdge : int { LeftEdge = 0, TopEdge = 1, RightEdge = 2, BottomEdge = 3, WholeZone = 4 };

// The negated comparisons make equal edges, crossed edges and NaN all count as empty.
bool isEmpty(const Rectangle& r) { return !(r.left < r.right) || !(r.top < r.bottom); }

// Moves the zone's edges by one drag step as the handle says, then limits them in its order.
void dragZone(int handle, Rectangle& r, double dx, double dy, int width, int height)
{
    auto moveLeft = [&] { r.left = float(r.left + dx); };
    auto moveTop = [&] { r.top = float(r.top + dy); };
    auto moveRight = [&] { r.right = float(r.right + dx); };
    auto moveBottom = [&] { r.bottom = float(r.bottom + dy); };
    auto limit = [&](int edge) { MediaView::mouseDragZoneLimitRect(edge, r, width, height); };
    // Handles 0 to 3 are the corners clockwise from top left, 4 to 7 the middles of the top,
    // right, bottom and left sides, and 8 is the whole zone. The numbering must stay in step with
    // the corners table in findZoneSelectionInfo. A handle of -1 reaches the default and moves
    // nothing.
    switch (handle) {
    case 0: moveLeft(); moveTop(); limit(LeftEdge); limit(TopEdge); break;
    case 1: moveRight(); moveTop(); limit(RightEdge); limit(TopEdge); break;
    case 2: moveRight(); moveBottom(); limit(RightEdge); limit(BottomEdge); break;
    case 3: moveLeft(); moveBottom(); limit(LeftEdge); limit(BottomEdge); break;
    case 4: moveTop(); limit(TopEdge); break;
    case 5: moveRight(); limit(RightEdge); break;
    case 6: moveBottom(); limit(BottomEdge); break;
    case 7: moveLeft(); limit(LeftEdge); break;
    // The four edges move together before a single limit that shifts the zone back; limiting edge
    // by edge would resize it at the border.
    case 8: moveLeft(); moveTop(); moveRight(); moveBottom(); limit(WholeZone); break;
    default: break;
    }
}

} // namespace

// Rounds the magnitudes, since a stored side may be negative, and swaps them for a transform that
// turns the picture: 1920 x 1080 becomes 1080 x 1920.
void MediaView::displayedSize(MediaPreview* record, SimpleRenderTransform transform, int& width, int& height)
{
    width = int(std::fabs(double(record->width)) + 0.5);
    height = int(std::fabs(double(record->height)) + 0.5);
    if (swapsSides(transform))
        std::swap(width, height);
}

// True means that the loaded media is interactive and owns the event, even if the call could not
// be made for want of a preview or a matrix. The call runs with m_lock held.
template<typename Call> bool MediaView::sendToInteractivePlayer(Call&& call)
{
    Rectangle absolute = absRect();
    std::lock_guard guard(m_lock);
    if (!m_player)
        return false;
    Media* media = m_player->media();
    if (media->loadState.load() != MediaLoaded || media->interactiveLevel() != 1)
        return false;
    MediaPreview* record = media->grabPreview();
    // Still true, so that leftMouseDown does not start a zone drag or a scroll on interactive
    // media.
    if (!record)
        return true;
    Matrix model;
    Matrix projection = Matrix::identity();
    if (setupMatrix(absolute, record, float(record->width), float(record->height), media->orientation.load(), model,
            nullptr, nullptr))
        call(m_player, absolute, model, projection);
    record->release();
    return true;
}

// Tells whether the view has a use for the event. The wheel is accepted in every mode; other
// events need an interactive player, drag scrolling or zone selection.
bool MediaView::handleMouseEvent(const Event& event)
{
    if (event.type == ScrollWheel)
        return true;
    std::lock_guard guard(m_lock);
    if (m_player && m_player->media()->interactiveLevel() == 1)
        return true;
    return (m_flags & MediaViewDragScroll) || zoneSelectionEnabled;
}

void MediaView::leftMouseDown(const Event& event)
{
    bool interactive = sendToInteractivePlayer([&](MediaPlayer* player, Rectangle& frame, Matrix& model,
                                                   Matrix& projection) {
        player->leftMouseDown(event, frame, model, projection);
    });
    if (interactive)
        return;

    if (zoneSelectionEnabled && !isEmpty(zone)) {
        Rectangle absolute = absRect();
        std::lock_guard guard(m_lock);
        // Stays -1 when there is no preview or matrix to place the handles with, and the drag then
        // leaves the zone alone.
        m_dragHandle = -1;
        MediaPreview* record = m_player ? m_player->media()->grabPreview() : nullptr;
        Matrix matrix;
        if (record
            && setupMatrix(absolute, record, float(record->width), float(record->height),
                m_player->media()->orientation.load(), matrix, nullptr, nullptr)) {
            Rectangle zoneInView;
            Rectangle mediaInView;
            Coordinate3D handles[8];
            findZoneSelectionInfo(matrix, zoneInView, mediaInView, handles, record->width, record->height);
            // A press that misses all eight handles drags the whole zone, wherever it lands.
            m_dragHandle = 8;
            for (int i = 0; i < 8; ++i) {
                // The box includes its left and top borders but not the far ones. In a small zone
                // the handles overlap and the first match wins, so corners go before side middles.
                if (handles[i].x <= event.localX && event.localX < handles[i].x + handleSize
                    && handles[i].y <= event.localY && event.localY < handles[i].y + handleSize) {
                    m_dragHandle = i;
                    break;
                }
            }
        }
        m_dragAnchorX = event.localX;
        m_dragAnchorY = event.localY;
        if (record)
            record->release();
    }

    if (flags() & MediaViewDragScroll) {
        double now = Timer::timeStamp();
        bool doubleClick = false;
        {
            std::lock_guard guard(m_lock);
            // Only the time between presses counts, not their distance. A double click puts the
            // picture back to offset zero.
            doubleClick = now - m_lastClickTime < doubleClickTime;
            if (doubleClick)
                offsetX = offsetY = 0;
            // Stored after a double click too, so a third quick press counts as another one.
            m_lastClickTime = now;
            m_dragAnchorX = event.localX;
            m_dragAnchorY = event.localY;
        }
        if (doubleClick) {
            refresh(false);
            mirrorValues();
        }
    }
}

// Only an interactive player needs the release; zone and scroll drags were already applied step by
// step in mouseDrag.
void MediaView::leftMouseUp(const Event& event)
{
    sendToInteractivePlayer([&](MediaPlayer* player, Rectangle& frame, Matrix& model, Matrix& projection) {
        player->leftMouseUp(event, frame, model, projection);
    });
}

// Passes moves on to an interactive player but answers false even then.
bool MediaView::rootMouseEvent(const Event& event)
{
    if (event.type != MouseMoved)
        return false;
    sendToInteractivePlayer([&](MediaPlayer* player, Rectangle& frame, Matrix& model, Matrix& projection) {
        Event local = event;
        // The player expects positions relative to the view's frame: x = 250 with frame.left = 200
        // gives localX = 50.
        local.localX = event.x - frame.left;
        local.localY = event.y - frame.top;
        player->mouseMoved(local, frame, model, projection);
    });
    return false;
}

void MediaView::scrollWheel(const Event& event)
{
    // The wheel steps through time: deltaY is added to the time position as it is, without a limit
    // here.
    std::lock_guard guard(m_lock);
    if (m_player && m_player->media()->loadState.load() == MediaLoaded)
        m_player->setTimePosition(m_player->timePosition() + event.deltaY);
}

void MediaView::mouseDrag(const Event& event)
{
    // Zone selection goes before scrolling; the picture scrolls only while zone selection is off.
    if (!zoneSelectionEnabled) {
        if (!(flags() & MediaViewDragScroll))
            return;
        float w, h, zx, zy;
        findMediaDisplaySize(w, h, &zx, &zy);
        {
            std::lock_guard guard(m_lock);
            // Offsets are in media units, so a drag of 30 view pixels at scale 2 adds 15. An axis
            // with scale zero is left unchanged, which avoids a division by zero.
            if (zx != 0)
                offsetX += (event.localX - m_dragAnchorX) / zx;
            if (zy != 0)
                offsetY += (event.localY - m_dragAnchorY) / zy;
            m_dragAnchorX = event.localX;
            m_dragAnchorY = event.localY;
        }
        verifyOffsets();
        refresh(false);
        mirrorValues();
        return;
    }

    float w, h, zx, zy;
    findMediaDisplaySize(w, h, &zx, &zy);
    {
        std::lock_guard guard(m_lock);
        double dx = zx != 0 ? (event.localX - m_dragAnchorX) / zx : 0.0;
        double dy = zy != 0 ? (event.localY - m_dragAnchorY) / zy : 0.0;
        Media* media = m_player ? m_player->media() : nullptr;
        MediaPreview* record = media && media->loadState.load() == MediaLoaded ? media->grabPreview() : nullptr;
        if (record) {
            int width, height;
            displayedSize(record, media->orientation.load(), width, height);
            // Works on a copy so that the member takes only the limited result.
            Rectangle moved = zone;
            dragZone(m_dragHandle, moved, dx, dy, width, height);
            zone = moved;
            record->release();
        }
        // The anchor follows the pointer even when the limit held the zone back. With the right
        // edge at the border of a media 100 wide, dragging 20 too far and then 5 back leaves the
        // edge at 95.
        m_dragAnchorX = event.localX;
        m_dragAnchorY = event.localY;
    }
    refresh(false);
    // Called after the lock is released, and also when no preview was available and the zone kept
    // its value.
    if (zoneListener)
        zoneListener->mediaViewZoneSelectionChanged();
}

// Corrects only the edge that was dragged, so the opposite side stays put; WholeZone moves both
// sides instead.
void MediaView::mouseDragZoneLimitRect(int edge, Rectangle& r, int width, int height)
{
    const float w = float(width);
    const float h = float(height);
    switch (edge) {
    case LeftEdge:
        // The minimum size is applied before the border, so the border wins. If the minimum were
        // 10, a right edge at 6 would put left at -4 and then at 0, leaving a zone 6 wide.
        if (!(r.right - minimumZoneSize > r.left))
            r.left = r.right - minimumZoneSize;
        if (r.left < 0)
            r.left = 0;
        break;
    case TopEdge:
        if (!(r.bottom - minimumZoneSize > r.top))
            r.top = r.bottom - minimumZoneSize;
        if (r.top < 0)
            r.top = 0;
        break;
    case RightEdge:
        if (r.left + minimumZoneSize > r.right)
            r.right = r.left + minimumZoneSize;
        if (r.right > w)
            r.right = w;
        break;
    case BottomEdge:
        if (r.top + minimumZoneSize > r.bottom)
            r.bottom = r.top + minimumZoneSize;
        if (r.bottom > h)
            r.bottom = h;
        break;
    case WholeZone:
        // Each overshoot is added to both sides, which keeps the size: on a media 100 wide, 70 to
        // 120 becomes 50 to 100.
        if (r.left < 0) {
            r.right -= r.left;
            r.left = 0;
        }
        if (r.top < 0) {
            r.bottom -= r.top;
            r.top = 0;
        }
        if (r.right > w) {
            r.left += w - r.right;
            r.right = w;
        }
        if (r.bottom > h) {
            r.top += h - r.bottom;
            r.bottom = h;
        }
        break;
    default:
        break;
    }
}

// Fits the existing zone to the media once the player is ready; the listener is not told here.
void MediaView::setupSelectionZone()
{
    std::lock_guard guard(m_lock);
    if (!zoneSelectionEnabled || !m_player || !m_player->isReady())
        return;
    Media* media = m_player->media();
    MediaPreview* record = media->grabPreview();
    if (!record)
        return;
    int width, height;
    displayedSize(record, media->orientation.load(), width, height);
    record->release();
    if (zone.right > float(width))
        zone.right = float(width);
    if (zone.bottom > float(height))
        zone.bottom = float(height);
    if (zone.left < 0)
        zone.left = 0;
    if (zone.top < 0)
        zone.top = 0;
    // A zone lying wholly outside ends up empty and is replaced by the full media: 500 to 800 on a
    // width of 400 is cut to 500 to 400, then reset to 0 to 400.
    if (isEmpty(zone))
        zone = { 0, 0, float(width), float(height) };
}

// Gives the media box D, the zone box Z and the top left corner of each handle, in view
// coordinates. The w of the first two handles is read before anything is written, so the array
// must come in with it set.
void MediaView::findZoneSelectionInfo(Matrix& matrix, Rectangle& Z, Rectangle& D, Coordinate3D* handles, int width,
    int height)
{
    Coordinate3D first = matrix.transform({ 0, 0, 0, handles[0].w });
    Coordinate3D second = matrix.transform({ float(width), float(height), 0, handles[1].w });
    // A mirroring or turning matrix can exchange the two corners, hence the sorting: x values of
    // 300 and 100 give 100 to 300.
    D = { std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
        std::max(first.y, second.y) };

    float w, h, zx, zy;
    findMediaDisplaySize(w, h, &zx, &zy);
    if (zx == 0 || zy == 0)
        Z = {};
    else
        Z = { D.left + zone.left * zx, D.top + zone.top * zy, D.left + zone.right * zx, D.top + zone.bottom * zy };

    // Handles lie one unit inside the zone: with Z.right = 100, a right-hand handle ends at 99.
    const float inset = 1;
    const float farInset = handleSize + 1;
    float middleX = float(Z.left + (Z.right - Z.left) * 0.5 - handleSize / 2);
    float middleY = float(Z.top + (Z.bottom - Z.top) * 0.5 - handleSize / 2);
    // The order defines the handle numbers that leftMouseDown stores and dragZone reads.
    const float corners[8][2] = {
        { Z.left + inset, Z.top + inset },
        { Z.right - farInset, Z.top + inset },
        { Z.right - farInset, Z.bottom - farInset },
        { Z.left + inset, Z.bottom - farInset },
        { middleX, Z.top + inset },
        { Z.right - farInset, middleY },
        { middleX, Z.bottom - farInset },
        { Z.left + inset, middleY },
    };
    for (int i = 0; i < 8; ++i) {
        handles[i].x = corners[i][0];
        handles[i].y = corners[i][1];
        handles[i].z = 0;
    }
}

void MediaView::drawZoneSelection(RenderContext* context, Rectangle frame, MediaPreview* record, float width,
    float height, SimpleRenderTransform transform, float* canvasScaleX, float* canvasScaleY)
{
    if (isEmpty(zone))
        return;
    Matrix matrix;
    if (!setupMatrix(frame, record, width, height, transform, matrix, canvasScaleX, canvasScaleY))
        return;
    Rectangle Z;
    Rectangle D;
    Coordinate3D handles[8];
    findZoneSelectionInfo(matrix, Z, D, handles, record->width, record->height);

    const Color dim { 0.6f, 0, 0, 0 };
    // The upper and lower bands span the whole media and the side bands only the zone's height, so
    // no spot is dimmed twice by the translucent colour.
    if (D.right > D.left && Z.top > D.top)
        context->fillBox({ D.left, D.top, D.right, Z.top }, dim);
    if (D.right > D.left && D.bottom > Z.bottom)
        context->fillBox({ D.left, Z.bottom, D.right, D.bottom }, dim);
    if (Z.left > D.left && Z.bottom > Z.top)
        context->fillBox({ D.left, Z.top, Z.left, Z.bottom }, dim);
    if (D.right > Z.right && Z.bottom > Z.top)
        context->fillBox({ Z.right, Z.top, D.right, Z.bottom }, dim);

    const Color outline { 0.3f, UISelectColor.red, UISelectColor.green, UISelectColor.blue };
    context->strokeBox({ Z.left, Z.top, Z.right - 1, Z.bottom - 1 }, outline);
    // These are the same boxes that leftMouseDown tests, so what is drawn is what can be grabbed.
    for (const Coordinate3D& handle : handles)
        context->fillBox({ handle.x, handle.y, handle.x + handleSize, handle.y + handleSize }, outline);
}

} // namespace orvel
