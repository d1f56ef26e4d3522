#pragma once

namespace orvel {

class Representation;
class RepresentationContext;
class RepresentationSource;

// Decides whether a held representation is the one a caller wants.
class RepresentationFinder {
public:
    virtual ~RepresentationFinder() = default;
    virtual bool isRepresentationValid(
        RepresentationContext* context, RepresentationSource* source, Representation* representation)
        = 0;
};

} // namespace orvel
