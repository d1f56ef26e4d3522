#pragma once

namespace orvel {

class View;

// Told after each change of a view's frame; panel controllers keep their layout in step
// with a view through it.
class ViewChangeSpy {
public:
    virtual ~ViewChangeSpy() = default;

    virtual void viewFrameChanged(View*) = 0;
};

} // namespace orvel
