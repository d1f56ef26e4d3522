#include "render/RepresentationSource.h"

#include "render/Representation.h"
#include "render/RepresentationContext.h"
#include "render/RepresentationFinder.h"

#include <mutex>
#include <vector>

namespace orvel {

RepresentationSource::~RepresentationSource() { RepresentationSource::deleteRepresentations(); }

void RepresentationSource::attachRepresentation(RepresentationContext* context, Representation* representation)
{
    context->lock();
    {
        std::lock_guard guard(m_lock);
        auto& forms = m_forms[context];
        representation->m_listPosition = forms.insert(forms.end(), representation);
        context->m_sources.insert(this);
    }
    context->unlock();
}

void RepresentationSource::detachRepresentation(RepresentationContext* context, Representation* representation)
{
    std::lock_guard guard(m_lock);
    // The entry stays, also when its list becomes empty: the context still counts this source
    // until the forms here are deleted.
    auto entry = m_forms.find(context);
    if (entry != m_forms.end())
        entry->second.erase(representation->m_listPosition);
}

Representation* RepresentationSource::representation(RepresentationContext* context, RepresentationFinder* finder)
{
    std::lock_guard guard(m_lock);
    auto entry = m_forms.find(context);
    if (entry == m_forms.end())
        return nullptr;
    for (Representation* form : entry->second) {
        if (finder->isRepresentationValid(context, this, form))
            return form;
    }
    return nullptr;
}

void RepresentationSource::updateRepresentations()
{
    std::lock_guard guard(m_lock);
    for (auto& [context, forms] : m_forms) {
        for (Representation* form : forms)
            form->needsUpdate = true;
    }
}

void RepresentationSource::updateRepresentations(RepresentationContext* context)
{
    std::lock_guard guard(m_lock);
    auto entry = m_forms.find(context);
    if (entry == m_forms.end())
        return;
    for (Representation* form : entry->second)
        form->needsUpdate = true;
}

void RepresentationSource::deleteRepresentations(RepresentationContext* context)
{
    context->lock();
    {
        std::lock_guard guard(m_lock);
        auto entry = m_forms.find(context);
        if (entry != m_forms.end()) {
            // Each destructor detaches its form, which shortens the list.
            auto& forms = entry->second;
            while (!forms.empty())
                delete forms.front();
            m_forms.erase(entry);
            context->m_sources.erase(this);
        }
    }
    context->unlock();
}

void RepresentationSource::deleteRepresentations()
{
    // The source lock is not held while a context is locked below, so a context that dies at
    // the same time, holding its own lock and deleting these forms, cannot deadlock with this;
    // the use count keeps it from finishing its destructor until this is done with it.
    std::vector<RepresentationContext*> contexts;
    {
        std::lock_guard guard(m_lock);
        contexts.reserve(m_forms.size());
        for (auto& entry : m_forms) {
            contexts.push_back(entry.first);
            entry.first->m_useCount.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    for (RepresentationContext* context : contexts) {
        deleteRepresentations(context);
        context->m_useCount.fetch_sub(1, std::memory_order_acq_rel);
    }
}

} // namespace orvel
