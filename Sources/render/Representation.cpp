/*
 * Ties a derived form to its source for its whole life: attached on construction, detached on
 * destruction, under the same context.
 */
#include "render/Representation.h"

#include "render/RepresentationSource.h"

namespace orvel {

Representation::Representation(RepresentationContext* context, RepresentationSource* source)
    : m_context(context)
    , m_source(source)
{
    m_source->attachRepresentation(m_context, this);
}

Representation::~Representation() { m_source->detachRepresentation(m_context, this); }

} // namespace orvel
