#pragma once

#include "render/RepresentationFinder.h"

namespace orvel {

// A canvas has at most one texture form per context: the first one held is the one wanted.
class GLCanvasFinder final : public RepresentationFinder {
public:
    bool isRepresentationValid(RepresentationContext*, RepresentationSource*, Representation*) override { return true; }
};

} // namespace orvel
