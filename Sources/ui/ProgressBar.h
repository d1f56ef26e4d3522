#pragma once

#include "ui/Control.h"

#include <atomic>

namespace orvel {

// The progress of a long job as a bar filled from the left: value 0 of the control, the
// filled fraction being value / maximum. It takes no input.
class ProgressBar : public Control {
public:
    ProgressBar();
    ~ProgressBar() override;

    // The filled fraction of the bar, limited to 0..1.
    double filledFraction() const;

    void drawContent(RenderContext*, Rectangle r) override;

    // The stored form and copies are the control's alone: flat is neither written nor copied.
    Object* clone() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("PrBr"); }

    // Only the filled part, faintly tinted, without border or background. Read by drawing.
    std::atomic<bool> flat { false };

private:
    void drawFlat(RenderContext*, Rectangle r, double fraction) const;
    void drawFramed(RenderContext*, Rectangle r, double fraction) const;
};

} // namespace orvel
