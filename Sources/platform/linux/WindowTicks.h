#pragma once

#include <SDL2/SDL.h>

// The windows' share of the host's work, which the native window layer provides: the
// service calls these without knowing the windows.

namespace orvel {

// Main tick, first step: each window deletes itself when marked dead, otherwise runs its
// queued messages and its tooltip logic (`Window::mainThreadPeriodical`).
void windowsMainThreadTick();
// Render tick, last step: every window that needs it renders, then all rendered windows
// are swapped (`Window::renderThreadPeriodical`).
void windowsRenderThreadTick();
// Under the window list's lock: whether there is a front window, and the minimize and zoom
// commands on it.
bool hasFrontWindow();
void minimizeFrontWindow();
void zoomFrontWindow();
// Every SDL event but the quit request, on the main thread, as it arrives; the strings of
// dropped files and texts are freed afterwards.
void windowsHandleEvent(const SDL_Event&);

} // namespace orvel
