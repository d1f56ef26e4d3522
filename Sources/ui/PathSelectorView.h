#pragma once

#include "core/RWLock.h"
#include "render/Color.h"
#include "ui/View.h"

#include <utility>
#include <vector>

namespace orvel {

class Font;
class MessageHandler;

// A one-line bar showing a chain of objects, from a root down to the current one, as a row
// of rounded boxes joined by small arrows; a click on a box reports that box's object. A row
// that does not fit shares the width among the boxes, and when the last box would still be
// too narrow the bar shows only an ellipsis box, standing for the parent, and the last
// object. The bar knows its objects only by their text form; a subclass may reserve room
// for, and draw, an icon in front of each name.
//
// Built in code only: it is neither copied nor serialised beyond View's fields.
class PathSelectorView : public View {
public:
    // The message a click sends, synchronously, with the chosen object as its sender.
    static constexpr int pathChoiceMessageID = -7;

    using Zone = std::pair<Object*, Rectangle>;

    PathSelectorView();
    ~PathSelectorView() override;

    // Retains every object of the new path before it releases the old one's, so that an
    // object in both stays alive.
    virtual void setPath(std::vector<Object*>& newPath);
    // Palette or own colours, read at every draw; not owned.
    virtual void setColorRef(Color*);
    virtual void setSelectColorRef(Color*);
    // Appends the boxes for a bar of these bounds, in the bar's coordinates; the ellipsis
    // box has no object. Nothing without a font or a path.
    virtual void findZoneList(std::vector<Zone>& zones, Rectangle bounds);
    // Room kept in front of every name for an icon.
    virtual int extraSpacePerComp();
    // Called once a box with an object is drawn; x is the box's left edge, y always 0.
    virtual void didDrawObject(RenderContext*, Object* object, int x, int y, Rectangle bounds, bool selected);

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // A copy with a reference on each object, which the caller drops.
    std::vector<Object*> retainedPath() const;
    RWLock& pathLock() const { return m_pathLock; }

    // Set by the owner under pathLock() for writing, then refresh(false). Neither is owned;
    // without a font the bar has no boxes.
    Font* font { nullptr };
    MessageHandler* messageHandler { nullptr };
    // The last name in the selection colour, and the subclass told it is selected.
    bool highlightLast { false };
    // A root that still bears a default catalogue name shows the UI language's word for it.
    bool localizeRootName { false };
    Color* colorRef;
    Color* selectColorRef;

private:
    String shownName(bool isFirst, Object* object) const;
    void drawZone(RenderContext*, const Zone&, bool isFirst, bool isLast, Rectangle bounds);

    mutable RWLock m_pathLock;
    std::vector<Object*> m_path;
};

} // namespace orvel
