/*
 * Gives drag-and-drop tests a view whose answers are set through public fields and whose calls end
 * up as text in a log owned by the test. Several probes can write to one DragLog, so the order of
 * its entries shows the order of calls across views. Questions such as dropAccept or
 * dropRequireFullUpdate are answered without an entry, while the notices and the drop itself are
 * logged. newDragImage builds the view to be dragged, with one object whose type code a probe can
 * be set to accept.
 */
#pragma once

#include "core/UndoAction.h"
#include "ui/RootView.h"

#include <functional>
#include <string>
#include <vector>

namespace orvel::test {

using DragLog = std::vector<std::string>;

// Type codes of dragged objects.
constexpr ObjectTypeID photoType = fourCC("PHOT");
constexpr ObjectTypeID textType = fourCC("TEXT");

// A view that logs, as "name:call", every drag-and-drop call it gets as a source or a target.
// It takes presses, accepts the types set with setDropAcceptedTypes (the default rule), and
// starts a drag from its mouseDrag when startsDrag is set.
class DragProbeView : public View {
public:
    DragProbeView(const char* name, Rectangle frame, DragLog& log)
        : m_name(name)
        , m_log(log)
    {
        setFrame(frame);
    }
    ~DragProbeView() override { forgetDropped(); }

    // Gives back the references taken in dropObjects. Clearing the list afterwards lets this run
    // again, from the next drop or from the destructor, without releasing an object twice.
    void forgetDropped()
    {
        for (Object* object : dropped)
            object->release();
        dropped.clear();
    }

    bool handleMouseEvent(const Event&) override { return true; }
    bool canBecomeFirstResponder() override { return takesFocus; }
    void mouseDrag(const Event& e) override
    {
        if (startsDrag)
            startsDrag(e);
    }
    bool dropAccept(float x, float y, const TypeSet& types, const std::vector<Object*>& objects) override
    {
        // The point is kept before the base class decides, so a test can read it after a refusal
        // too. Until the first call both values are -1.
        lastAcceptX = x;
        lastAcceptY = y;
        return View::dropAccept(x, y, types, objects);
    }
    void dropObjects(float x, float y, const std::vector<Object*>& objects, UndoAction** undo) override
    {
        // The cast cuts off fractions: a drop at 12.7, 30.2 on a probe named "a" is logged as
        // "a:drop 12,30".
        add("drop " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        // What an earlier drop left is let go first, so the list shows the latest drop and not a
        // sum of them.
        forgetDropped();
        for (Object* object : objects)
            dropped.push_back(object->retain());
        // Without makesUndo the caller's pointer stays as it was.
        if (makesUndo)
            *undo = new UndoAction(String("test"), String("drop"), 0, nullptr);
    }
    void enterDropHighlight(float, float, const TypeSet&) override { add("enterHighlight"); }
    void exitDropHighlight() override { add("exitHighlight"); }
    void terminateDropHighlight() override { add("terminateHighlight"); }
    bool transparentForDrop() override { return transparent; }
    View* dropRedirectToView() override
    {
        // A set redirect is handed out with a reference of its own, as doAutoScrollDragModeView
        // does with the view itself.
        return redirect ? static_cast<View*>(redirect->retain()) : View::dropRedirectToView();
    }
    void notifyDroppingStart(View*) override { add("droppingStart"); }
    void notifyDroppingEnd(View* v) override { add(std::string("droppingEnd ") + (v == this ? "self" : "other")); }
    void notifyDropFinished() override { add("dropFinished"); }
    void noticeDragFinished(bool aborted, View* target, UndoAction**) override
    {
        add(std::string("finished ") + (aborted ? "aborted" : "dropped") + (target ? " to target" : ""));
    }
    void noticeClearedDragFinished(bool aborted, View*) override
    {
        add(std::string("clearedFinished ") + (aborted ? "aborted" : "dropped"));
    }
    void noticeDragWillDropToView(View*) override { add("willDrop"); }
    bool dropRequireFullUpdate(const TypeSet&) override { return fullUpdate; }
    bool dropCanFullUpdate(const std::vector<Object*>&) override { return fullUpdate; }
    void dropFullUpdate(const std::vector<Object*>&) override { add("fullUpdate"); }
    View* doAutoScrollDragModeView(float x, float y) override
    {
        if (scrolls)
            return static_cast<View*>(retain());
        return View::doAutoScrollDragModeView(x, y);
    }
    void enterDragAutoScroll() override { add("enterAutoScroll"); }
    void exitDragAutoScroll() override { add("exitAutoScroll"); }
    void enterFirstResponder() override { add("focus"); }

    std::function<void(const Event&)> startsDrag;
    bool takesFocus { false };
    bool makesUndo { false };
    bool transparent { false };
    bool fullUpdate { false };
    bool scrolls { false };
    View* redirect { nullptr };
    // Held by a reference each.
    std::vector<Object*> dropped;
    float lastAcceptX { -1 };
    float lastAcceptY { -1 };

private:
    void add(const std::string& call) { m_log.push_back(m_name + ":" + call); }

    std::string m_name;
    // Kept by reference, so the log must outlive the calls made to this view.
    DragLog& m_log;
};

// A drag image carrying one plain object of the given type code.
class TypedObject : public Object {
public:
    explicit TypedObject(ObjectTypeID type)
        : m_type(type)
    {
    }
    ObjectTypeID typeAsID() const override { return m_type; }

private:
    ObjectTypeID m_type;
};

inline View* newDragImage(Rectangle frame, ObjectTypeID type)
{
    // Returned without a retain of its own, so the caller decides who holds it. The type goes in
    // twice, on the object and in the list of drag types, and the two must agree.
    auto* image = new View;
    image->setFrame(frame);
    image->addDragObject(new TypedObject(type));
    image->setDragTypes({ type });
    return image;
}

} // namespace orvel::test
