#pragma once

namespace orvel {

// What an application that edits layouts is told of the editing: the selection or the set of
// views changed, or selected views were moved or resized. Installed in
// View::specialBehaviorChangeHandler.
class SpecialBehaviorChangeHandler {
public:
    virtual ~SpecialBehaviorChangeHandler() = default;
    virtual void specialBehaviorSelectionChanged() = 0;
    virtual void specialBehaviorFramesChanged() = 0;
};

} // namespace orvel
