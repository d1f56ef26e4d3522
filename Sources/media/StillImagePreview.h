#pragma once

namespace orvel {

class Canvas;
class MediaPreview;

// The preview record of a still image, of kind image, with one reference for the caller: its
// 128 x 128 picture holds the image scaled proportionally into the top-left corner (unscaled
// when both sides are below 128). With `throughHighRes` the image is first scaled into
// 256 x 256, which `highRes` receives with one reference; otherwise `highRes` is null. The
// caller sets the codec and the media's size.
MediaPreview* newStillImagePreview(Canvas* image, bool throughHighRes, Canvas*& highRes);

} // namespace orvel
