/*
 * Opens a list of shared libraries in order, stopping at the first that fails, and looks names up
 * in those that opened.
 */
#include "platform/linux/LoadedLibraries.h"

#include <dlfcn.h>

namespace orvel {

LoadedLibraries::LoadedLibraries(const char* owner, std::initializer_list<const char*> names, int mode)
    : m_owner(owner)
    , m_names(names)
{
    for (const char* name : m_names) {
        void* handle = dlopen(name, mode);
        if (!handle) {
            const char* why = dlerror();
            m_problem = m_owner + "'s library " + name + " cannot be loaded" + (why ? std::string(": ") + why : "");
            return;
        }
        m_handles.push_back(handle);
    }
}

void* LoadedLibraries::find(const char* name)
{
    for (void* handle : m_handles)
        if (void* symbol = dlsym(handle, name))
            return symbol;
    // The first failure is kept: a lookup that misses after a failed load still reports the load.
    if (m_problem.empty())
        m_problem = m_owner + "'s libraries lack " + name;
    return nullptr;
}

} // namespace orvel
