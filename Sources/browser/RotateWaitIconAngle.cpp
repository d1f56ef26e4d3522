/*
 * Gives the shared wait icon angle its single definition, starting unrotated.
 */
#include "browser/RotateWaitIconAngle.h"

namespace orvel {

float rotateWaitIconAngle = 0.0f;

} // namespace orvel
