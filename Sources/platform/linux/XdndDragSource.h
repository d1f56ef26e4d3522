#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// What a drag out of the program shows beside the pointer: pixels 0xAARRGGBB, row by row from
// the top. Empty: nothing but the drag cursor.
struct XdndDragImage {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;
    bool empty() const { return width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height); }
};

// Carries files out of the program to other programs with the XDND protocol, offering them as
// "text/uri-list" and their paths as text. SDL2 has no drag source, so the drag runs on an X connection of its own: it
// takes over the pointer that the window's pressed button holds, follows it over the other
// programs' windows, and drops on release where a window accepts the files. It runs on a
// thread of its own, so that the window goes on drawing meanwhile.
class XdndDragSource {
public:
    using Image = XdndDragImage;
    // The image's lower-left corner lies this far left of the pointer, at its height.
    static constexpr int imageLeftOfPointer = 32;

    enum class Outcome {
        // No X display, or the pointer could not be taken.
        NotStarted,
        // Released over nothing that accepts files, or given up.
        Refused,
        // The target took the drop.
        Dropped,
    };

    // Starts a drag of the URIs (file://...), and of `text` for the targets that take text,
    // from the SDL window, whose held button it takes over; false when the window is not an
    // X11 one, or while an earlier drag still waits for its target's answer. Main thread.
    static bool begin(SDL_Window* window, std::vector<std::string> uris, std::string text, Image image = {});
    // Waits for the drag that `begin` started, if any; its outcome, NotStarted without one.
    static Outcome waitForEnd();

    // The whole drag on a new connection to the display: from taking the pointer to the
    // target's answer. It gives up after `timeoutSeconds` without a release or an answer.
    // The window `origin` (the program's own, or 0) is passed over as a target.
    static Outcome run(const std::string& displayName, const std::vector<std::string>& uris,
        const std::string& text, unsigned long origin, double timeoutSeconds, const Image& image = {});

    // The "text/uri-list" form of the URIs: each followed by CR LF.
    static std::string uriList(const std::vector<std::string>& uris);
};

} // namespace orvel
