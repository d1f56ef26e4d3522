#pragma once

#include "core/Lock.h"

#include <list>
#include <map>

namespace orvel {

class Representation;
class RepresentationContext;
class RepresentationFinder;

// The side of a source object (a canvas) that keeps its representations, per context.
//
// Lock order: a context's lock before the source lock. Attaching and deleting forms take both;
// detaching, finding and marking for update take only the source lock, so a thread that
// changes a canvas never waits for drawing.
class RepresentationSource {
public:
    RepresentationSource() = default;
    virtual ~RepresentationSource();

    RepresentationSource(const RepresentationSource&) = delete;
    RepresentationSource& operator=(const RepresentationSource&) = delete;

    // The first form in the context that the finder accepts, or null. Not retained: it stays
    // valid while the caller holds the context locked.
    virtual Representation* representation(RepresentationContext* context, RepresentationFinder* finder);
    // Marks every form in every context as needing an update.
    virtual void updateRepresentations();
    // Deletes the forms in every context.
    virtual void deleteRepresentations();
    virtual void updateRepresentations(RepresentationContext* context);
    virtual void deleteRepresentations(RepresentationContext* context);
    virtual void attachRepresentation(RepresentationContext* context, Representation* representation);
    virtual void detachRepresentation(RepresentationContext* context, Representation* representation);

private:
    std::map<RepresentationContext*, std::list<Representation*>> m_forms;
    Lock m_lock;
};

} // namespace orvel
