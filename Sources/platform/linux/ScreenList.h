#pragma once

namespace orvel {

// A rectangle in the native screen coordinates the window layer computes in: origin at the
// bottom-left corner of screen 0, y upwards, as the screens were described where the
// framework began.
struct NativeRect {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };

    bool operator==(const NativeRect&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// The screens, screen 0 first.
class ScreenList {
public:
    virtual ~ScreenList() = default;

    virtual int count() const = 0;
    virtual NativeRect frame(int index) const = 0;
    // Without the menu bar and the panels of the desktop.
    virtual NativeRect visibleFrame(int index) const = 0;
    // The index of the screen whose frame holds the centre of r, or -1.
    int screenHolding(const NativeRect& r) const;

    // The displays SDL reports, turned into native coordinates relative to display 0.
    static const ScreenList& system();
};

// The shared area; empty (zero size) when the two only touch or do not meet.
NativeRect intersection(const NativeRect& a, const NativeRect& b);

} // namespace orvel
