#pragma once

#include <SDL2/SDL.h>

#include <string>

// SDL_syswm.h's one function, without the X11 headers that header brings (their macros meet
// other names).
extern "C" {
struct SDL_SysWMinfo;
extern DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);
}

namespace orvel {

// SDL's functions that the windows, their OpenGL contexts, the input, the sound and the screens
// call, taken from the library at the first of them: linked into the program, SDL and what it
// brings (the sound servers' clients, Wayland's, the keyboard tables) were loaded and
// relocated at every start, also by the runs that open no window.
//
// A library that cannot be loaded leaves every function one that does nothing and fails (a
// negative result where SDL gives one for an error, no event, false, zero or null), so that
// SDL cannot start, as without a display, and `SDL_GetError()` tells why.
//
//     const SdlLibrary& sdl = SdlLibrary::get();
//     sdl.SDL_InitSubSystem(SDL_INIT_VIDEO);
class SdlLibrary {
public:
    // Loaded on the first call, on whichever thread makes it.
    static const SdlLibrary& get();
    // Empty once the library is loaded; why it is not otherwise.
    const std::string& loadProblem() const { return m_problem; }

#define ORVEL_SDL_FUNCTIONS(X)                                                                                          \
    X(SDL_ClearComposition) X(SDL_ClearQueuedAudio) X(SDL_CloseAudioDevice) X(SDL_CreateSystemCursor)                   \
    X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext)                            \
    X(SDL_GL_GetCurrentContext) X(SDL_GL_GetCurrentWindow) X(SDL_GL_GetProcAddress) X(SDL_GL_MakeCurrent)               \
    X(SDL_GL_SetAttribute) X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_GetClipboardText)                       \
    X(SDL_GetCurrentDisplayMode) X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds)     \
    X(SDL_GetError) X(SDL_GetGlobalMouseState) X(SDL_GetKeyboardFocus) X(SDL_GetModState) X(SDL_GetNumVideoDisplays)    \
    X(SDL_GetQueuedAudioSize) X(SDL_GetWindowDisplayIndex) X(SDL_GetWindowFlags) X(SDL_GetWindowFromID)                 \
    X(SDL_GetWindowID) X(SDL_GetWindowPosition) X(SDL_GetWindowSize) X(SDL_GetWindowWMInfo) X(SDL_HasClipboardText)     \
    X(SDL_HideWindow) X(SDL_InitSubSystem) X(SDL_IsTextInputActive) X(SDL_MinimizeWindow) X(SDL_OpenAudioDevice)        \
    X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_QueueAudio) X(SDL_QuitSubSystem)                    \
    X(SDL_RaiseWindow) X(SDL_SetClipboardText) X(SDL_SetCursor) X(SDL_SetTextInputRect) X(SDL_SetWindowAlwaysOnTop)     \
    X(SDL_SetWindowFullscreen) X(SDL_SetWindowInputFocus) X(SDL_SetWindowPosition) X(SDL_SetWindowSize)                 \
    X(SDL_ShowCursor) X(SDL_ShowSimpleMessageBox) X(SDL_ShowWindow) X(SDL_StartTextInput) X(SDL_StopTextInput)          \
    X(SDL_WaitEventTimeout) X(SDL_WasInit) X(SDL_free)

#define ORVEL_SDL_POINTER(name) decltype(&::name) name;
    ORVEL_SDL_FUNCTIONS(ORVEL_SDL_POINTER)
#undef ORVEL_SDL_POINTER

private:
    SdlLibrary();
    bool load();
    void useFailingFunctions();

    std::string m_problem;
};

inline const SdlLibrary& sdl() { return SdlLibrary::get(); }

} // namespace orvel
