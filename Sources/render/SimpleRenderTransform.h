#pragma once

namespace orvel {

// The display orientation of an image. Clockwise is as seen on the screen, y growing downwards.
enum SimpleRenderTransform : int {
    TransformNone = 0,
    TransformRotate90 = 1, // quarter turn clockwise
    TransformRotate180 = 2, // half turn
    TransformRotate90CC = 3, // quarter turn counter-clockwise
    TransformFlipX = 4, // mirror left-right
    TransformFlipY = 5, // mirror top-bottom
    TransformFlipXRotate90CC = 6, // mirror left-right, then a counter-clockwise quarter turn
    TransformFlipYRotate90CC = 7, // mirror top-bottom, then a counter-clockwise quarter turn
};

// The quarter turns exchange width and height.
inline bool swapsSides(SimpleRenderTransform transform)
{
    return transform == TransformRotate90 || transform == TransformRotate90CC || transform == TransformFlipXRotate90CC
        || transform == TransformFlipYRotate90CC;
}

} // namespace orvel
