#pragma once

#include "core/Lock.h"

#include <atomic>
#include <set>

namespace orvel {

class RepresentationSource;

// A context in which representations live (the render context derives from it). Sources and
// contexts may die in either order: whichever goes first deletes the forms they share.
class RepresentationContext {
public:
    RepresentationContext() = default;
    // Deletes every form held here, then waits until no source is still deleting forms in
    // this context. A subclass that owns the graphics context calls deleteRepresentations()
    // itself first, while that context still works.
    virtual ~RepresentationContext();

    RepresentationContext(const RepresentationContext&) = delete;
    RepresentationContext& operator=(const RepresentationContext&) = delete;

    // A subclass may widen these (the render context also takes the drawing and GL locks);
    // every caller goes through the virtual forms.
    virtual void lock();
    virtual void unlock();
    // Deletes the forms of every source held in this context.
    virtual void deleteRepresentations();

private:
    friend class RepresentationSource;

    void waitUntilUnused();

    std::set<RepresentationSource*> m_sources;
    Lock m_lock;
    // Sources that are deleting their forms in this context right now.
    std::atomic<int> m_useCount { 0 };
};

} // namespace orvel
