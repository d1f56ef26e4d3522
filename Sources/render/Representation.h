#pragma once

#include <list>

namespace orvel {

class RepresentationContext;
class RepresentationSource;

// A derived form of a source that is valid in one context only (a texture of a canvas in the
// shared OpenGL context). It is born attached to its source and dies detached; only its source
// deletes it, with the context locked.
class Representation {
public:
    Representation(RepresentationContext* context, RepresentationSource* source);
    virtual ~Representation();

    Representation(const Representation&) = delete;
    Representation& operator=(const Representation&) = delete;

    RepresentationContext* context() const { return m_context; }
    RepresentationSource* source() const { return m_source; }

    // Set by the source when it changed; the subclass clears it once it has refreshed itself.
    bool needsUpdate { false };

private:
    friend class RepresentationSource;

    RepresentationContext* m_context;
    RepresentationSource* m_source;
    // Entry in the source's list for this context, for removal in constant time.
    std::list<Representation*>::iterator m_listPosition;
};

} // namespace orvel
