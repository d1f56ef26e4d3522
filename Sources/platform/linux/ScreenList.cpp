/*
 * Answers where the displays lie by asking SDL anew on each call and flipping its rectangles to
 * y-up. Nothing is cached, so a changed arrangement shows at the next call.
 */
#include "platform/linux/ScreenList.h"

#include "platform/linux/SdlLibrary.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace orvel {

NativeRect intersection(const NativeRect& a, const NativeRect& b)
{
    float left = std::max(a.x, b.x);
    float bottom = std::max(a.y, b.y);
    float right = std::min(a.x + a.width, b.x + b.width);
    float top = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || top <= bottom)
        return {};
    return { left, bottom, right - left, top - bottom };
}

int ScreenList::screenHolding(const NativeRect& r) const
{
    float cx = r.x + r.width / 2;
    float cy = r.y + r.height / 2;
    for (int i = 0; i < count(); ++i) {
        NativeRect s = frame(i);
        // Far edges are excluded: between screens spanning 0 to 1920 and 1920 to 3840, a centre at
        // 1920 belongs to the second.
        if (cx >= s.x && cx < s.x + s.width && cy >= s.y && cy < s.y + s.height)
            return i;
    }
    return -1;
}

namespace {

// SDL is y-down from the desktop's top-left corner; the native form is y-up from the
// bottom-left corner of display 0.
class SDLScreenList final : public ScreenList {
public:
    // SDL reports an error as a negative number, which becomes no screens.
    int count() const override { return std::max(0, sdl().SDL_GetNumVideoDisplays()); }

    NativeRect frame(int index) const override { return fromSDL(bounds(index, false)); }
    NativeRect visibleFrame(int index) const override { return fromSDL(bounds(index, true)); }

private:
    static SDL_Rect bounds(int index, bool usable)
    {
        SDL_Rect r {};
        int result = usable ? sdl().SDL_GetDisplayUsableBounds(index, &r) : sdl().SDL_GetDisplayBounds(index, &r);
        if (result != 0)
            r = {};
        return r;
    }

    static NativeRect fromSDL(const SDL_Rect& r)
    {
        SDL_Rect zero = bounds(0, false);
        // With display 0 at 1920 x 1080, a 1280 x 720 one at (1920, 200) gets y = 1080 - 920 =
        // 160.
        return { float(r.x - zero.x), float((zero.y + zero.h) - (r.y + r.h)), float(r.w), float(r.h) };
    }
};

} // namespace

const ScreenList& ScreenList::system()
{
    // Never deleted, so the reference stays valid during static destruction.
    static const SDLScreenList& screens = *new SDLScreenList;
    return screens;
}

} // namespace orvel
