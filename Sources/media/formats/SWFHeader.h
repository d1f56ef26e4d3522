#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// What the header of a Flash file declares: the frame size in pixels, the whole frames per
// second and the frame count.
struct SWFHeader {
    bool compressed { false };
    int version { 0 };
    uint32_t fileLength { 0 };
    int frameWidth { 0 };
    int frameHeight { 0 };
    int frameRate { 0 };
    int frameCount { 0 };

    // Seconds; 0 for a rate of 0.
    double duration() const { return frameRate > 0 ? double(frameCount) / frameRate : 0.0; }

    // Reads an "FWS" or a "CWS" (zlib-compressed) header. Of a compressed body only the few
    // bytes the header needs are inflated, whatever length the file declares. A header cut
    // short, damaged, or whose frame is not at least one pixel each way, fails with `error`.
    static bool read(const std::string& path, SWFHeader& header, std::string& error);
    // The same from the file's first bytes (all of them for "CWS": the body is inflated from
    // here).
    static bool parse(const uint8_t* bytes, size_t count, SWFHeader& header, std::string& error);
};

} // namespace orvel
