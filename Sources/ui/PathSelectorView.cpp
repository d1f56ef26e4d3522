/*
 * Lays out, draws and hit-tests a chain of objects as a row of boxes. findZoneList is the one
 * source of the boxes: drawContent and leftMouseDown each call it afresh, and no layout is stored
 * between them. The path is shared under m_pathLock; setPath retains its objects, and the next
 * setPath or the destructor releases them. A click is reported to the handler only after that lock
 * is dropped.
 */
#include "ui/PathSelectorView.h"

#include "core/Message.h"
#include "core/MessageHandler.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr Color noAdd { 0, 0, 0, 0 };
// The first box's left edge, and the most of a name's width that widens its box.
constexpr float rowStart = 3;
constexpr int nameMargin = 30;
constexpr int widestName = 80;
// A last box narrower than this, icon room aside, collapses the row to an ellipsis.
constexpr int narrowestLastBox = 30;
constexpr float widestCollapsedBox = 70;
constexpr int catalogueWordSlot = 550;

// Names a catalogue gets when it is made, in the languages it may have been made in.
const char* const defaultRootNames[]
    = { "Catalog", "Katalog", "Catalogue", "Library", "Librairie", "Bibliothèque", "Bibliothek" };

int truncatedWidth(const Rectangle& r)
{
    return int(r.right - r.left);
}

bool isDefaultRootName(const String& name)
{
    return std::any_of(std::begin(defaultRootNames), std::end(defaultRootNames),
        [&name](const char* candidate) { return name == candidate; });
}

float arrowShadowWidth()
{
    Canvas* shadow = GetDefaultImage(SmallRightArrowShadowImage);
    return shadow ? float(shadow->width()) : 0;
}

void drawImage(RenderContext* context, Canvas* image, float x, float y, const Color& tint)
{
    if (image)
        context->drawCanvas(image, x, y, 0, float(image->width()), float(image->height()), tint, noAdd,
            TransformNone, 0, 0, 0, false);
}

bool inside(const Rectangle& r, double x, double y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

PathSelectorView::PathSelectorView()
    : colorRef(&UILightColor)
    , selectColorRef(&UISelectColor)
{
}

PathSelectorView::~PathSelectorView()
{
    for (Object* object : m_path)
        object->release();
}

void PathSelectorView::setPath(std::vector<Object*>& newPath)
{
    {
        WriteLockHold hold(m_pathLock);
        for (Object* object : newPath)
            object->retain();
        for (Object* object : m_path)
            object->release();
        m_path = newPath;
    }
    refresh(false);
}

std::vector<Object*> PathSelectorView::retainedPath() const
{
    ReadLockHold hold(m_pathLock);
    for (Object* object : m_path)
        object->retain();
    return m_path;
}

// The colour must not be null, as drawZone reads through the pointer.
void PathSelectorView::setColorRef(Color* color)
{
    colorRef = color;
    refresh(false);
}

void PathSelectorView::setSelectColorRef(Color* color)
{
    selectColorRef = color;
    refresh(false);
}

int PathSelectorView::extraSpacePerComp()
{
    return 0;
}

void PathSelectorView::didDrawObject(RenderContext*, Object*, int, int, Rectangle, bool) { }

bool PathSelectorView::handleMouseEvent(const Event&)
{
    return true;
}

// Layout.

void PathSelectorView::findZoneList(std::vector<Zone>& zones, Rectangle bounds)
{
    float arrowW = arrowShadowWidth();
    int extra = extraSpacePerComp();
    auto height = float(int(bounds.bottom - bounds.top));
    // drawContent and leftMouseDown already hold this lock for reading, so it must let the same
    // thread read-lock it twice. The zones carry unretained objects: a caller has to keep the lock
    // while it uses them.
    ReadLockHold hold(m_pathLock);
    if (!font || m_path.empty())
        return;

    float x = rowStart;
    for (Object* component : m_path) {
        // A name 40 wide gets 70, and one 60 wide is held to 80. With icon room 22 and an arrow 10
        // wide, the 40-wide name's box runs from 3 to 103 and the next starts at 111.
        int nameRoom = std::min(font->stringWidth(component->asString()) + nameMargin, widestName);
        zones.push_back({ component, { x, 0, x + float(extra + 8 + nameRoom), height } });
        x += float(extra + nameRoom) + arrowW + 6;
    }
    if (!(bounds.right < x))
        return;

    // Too wide: the boxes share the width; a box that needs less keeps its own width.
    auto n = int(zones.size());
    // A bar from 0 to 200 with three boxes gives 199 / 3, cut to 66. A box 100 wide shrinks to 64
    // and moves x by 66; one 50 wide keeps its 50 and moves x by 52. The path is not empty here,
    // so n is at least 1.
    auto share = int((bounds.right - bounds.left - 1) / float(n));
    x = rowStart;
    for (Zone& zone : zones) {
        int width = truncatedWidth(zone.second);
        if (width + 2 > share - 2) {
            zone.second = { x, 0, x + float(share - 2), height };
            x += float(share);
        } else {
            zone.second = { x, 0, x + float(width), height };
            x += float(width + 2);
        }
    }
    // With icon room 22, the row collapses once the last box is less than 52 wide.
    if (truncatedWidth(zones.back().second) - extra >= narrowestLastBox)
        return;

    // Still too narrow: the last object alone, after an ellipsis standing for its parents.
    if (n == 1) {
        zones.back().second = { rowStart, 0, bounds.right, height };
    } else {
        // Keeps the last two zones; the first of them then becomes the ellipsis, with a null
        // object that drawing and clicking test for.
        zones.erase(zones.begin(), zones.end() - 2);
        Rectangle ellipsis { rowStart, 0, float(font->stringWidth("...") + 21) + arrowW, height };
        zones.front() = { nullptr, ellipsis };
        // Starts 2 after the ellipsis: with dots 9 wide and an arrow 10 wide, the ellipsis runs
        // from 3 to 40, and 37 + 5 is 42.
        zones.back().second = { float(int(ellipsis.right - ellipsis.left + 5)), 0, bounds.right, height };
    }
    Rectangle& collapsed = zones.back().second;
    if (collapsed.right - collapsed.left > widestCollapsedBox)
        collapsed.right = collapsed.left + widestCollapsedBox;
}

// Drawing.

String PathSelectorView::shownName(bool isFirst, Object* object) const
{
    if (!object)
        return "...";
    String name = object->asString();
    // In a collapsed row of several objects the first zone is the ellipsis, so the table's word
    // appears only while the root itself has the first box. A root name that matches no default
    // exactly stays as it is.
    if (isFirst && localizeRootName && isDefaultRootName(name))
        return tableText(catalogueWordSlot);
    return name;
}

void PathSelectorView::drawContent(RenderContext* context, Rectangle bounds)
{
    ReadLockHold hold(m_pathLock);
    if (!font)
        return;
    std::vector<Zone> zones;
    findZoneList(zones, bounds);
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    for (size_t i = 0; i < zones.size(); ++i)
        drawZone(context, zones[i], i == 0, i + 1 == zones.size(), bounds);
}

void PathSelectorView::drawZone(RenderContext* context, const Zone& zone, bool isFirst, bool isLast, Rectangle bounds)
{
    const Rectangle& r = zone.second;
    // In a very narrow bar the collapsed last box can end before it starts, say at 30 against 42;
    // it is then left out.
    if (!(r.left < r.right) || !(r.top < r.bottom))
        return;
    Object* object = zone.first;
    int L = int(r.left), T = int(r.top), R = int(r.right), B = int(r.bottom);
    Rectangle box { float(L), float(T), float(R), float(B) };
    if (!UIDarkAndMiddleSameColors()) {
        context->drawRoundBox(box, UIDarkColor, CornerHard, CornerHard, CornerHard, CornerHard);
    } else {
        // A copy, so that the shared palette colour keeps its own alpha.
        Color outline = UILightColor;
        outline.alpha = 0.5f;
        context->strokeRoundBox(box, outline, CornerHard, CornerHard, CornerHard, CornerHard);
    }

    int extra = extraSpacePerComp();
    bool selected = isLast && highlightLast;
    Color color = selected ? *selectColorRef : *colorRef;
    int x = L + extra + 4;
    // For a box from 3 to 103 with icon room 22, the text starts at 29 and gets 58, which leaves
    // 16 for the arrow; in the last box it gets 73.
    int width = R - L - (isLast ? extra + 5 : extra + 20);
    if (!object) {
        x = L + 4;
        width = R - L - 8;
    }
    float y = float(B - (font->height() + 3));
    context->drawText(shownName(isFirst, object), font, width, float(x), y, 0, color, TextAlignement::Left,
        TextClipMode::Ellipsis, TextWrap::OneLine);

    if (!isLast) {
        Canvas* arrow = GetDefaultImage(SmallRightArrowImage);
        Canvas* shadow = GetDefaultImage(SmallRightArrowShadowImage);
        if (arrow) {
            float arrowX = float(R - (arrow->width() + 6));
            float arrowY = float(B - (arrow->height() + 2));
            drawImage(context, arrow, arrowX, arrowY, UILightColor);
            drawImage(context, shadow, arrowX, arrowY, UIShadowColor);
        }
    }
    if (object)
        didDrawObject(context, object, L, 0, bounds, selected);
}

// Clicks.

void PathSelectorView::leftMouseDown(const Event& event)
{
    Rectangle f = frame();
    Object* chosen = nullptr;
    MessageHandler* handler = nullptr;
    {
        ReadLockHold hold(m_pathLock);
        std::vector<Zone> zones;
        findZoneList(zones, { 0, 0, f.right - f.left, f.bottom - f.top });
        auto hit = std::find_if(zones.begin(), zones.end(),
            [&event](const Zone& zone) { return inside(zone.second, event.localX, event.localY); });
        if (hit == zones.end() || !messageHandler)
            return;
        handler = messageHandler;
        // The ellipsis stands for the parent of the current object.
        if (hit->first)
            chosen = hit->first;
        else if (m_path.size() >= 2)
            chosen = m_path[m_path.size() - 2];
        if (!chosen)
            return;
        // The handler may set a new path, which drops the path's reference to this object; this
        // one keeps it alive until the message has been handled.
        chosen->retain();
    }
    // Sent with no lock held, so that the handler may set a new path.
    {
        Message message(pathChoiceMessageID, chosen);
        handler->handle(&message);
    }
    chosen->release();
}

} // namespace orvel
