#pragma once

namespace orvel {

enum CursorType : int {
    ArrowCursor = 0,
    IBeamCursor = 1,
    ResizeLeftRightCursor = 2,
    ResizeUpDownCursor = 3,
};

// The system's mouse cursor; main thread only. Any other cursor type does nothing.
void SetCursor(CursorType type);
void HideCursor();
void ShowCursor();

// The host's cursors, installed by the platform layer; until then the calls above do nothing.
struct CursorHost {
    void (*set)(CursorType type) = nullptr;
    void (*hide)() = nullptr;
    void (*show)() = nullptr;
};
void installCursorHost(const CursorHost& host);

} // namespace orvel
