#pragma once

namespace orvel {

class Canvas;
class ImageSequenceBuffer;

// Decodes the frames that a frame cache is missing.
class ImageSequenceBufferProvider {
public:
    // Frame `index` as a new canvas with one reference for the caller, or null when it cannot
    // be decoded. Called outside the cache's lock, possibly on several threads at once.
    virtual Canvas* imageSequenceBufferProvideImage(ImageSequenceBuffer* buffer, int index) = 0;

protected:
    ~ImageSequenceBufferProvider() = default;
};

} // namespace orvel
