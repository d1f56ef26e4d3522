#pragma once

namespace orvel {

// The angle, in radians, at which the preview cells draw the rotating wait icon. Only the
// preview grid's render tick changes it; the cells read it on the same thread.
extern float rotateWaitIconAngle;

} // namespace orvel
