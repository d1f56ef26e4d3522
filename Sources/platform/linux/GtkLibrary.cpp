#include "platform/linux/GtkLibrary.h"

#include "platform/linux/FailingFunction.h"
#include "platform/linux/LoadedLibraries.h"

#include <dlfcn.h>

namespace orvel {

const GtkLibrary& GtkLibrary::get()
{
    static const GtkLibrary library;
    return library;
}

GtkLibrary::GtkLibrary()
{
    if (!load())
        useFailingFunctions();
}

bool GtkLibrary::load()
{
    // Global, as when linked: the modules GTK loads (input methods, themes) look its functions
    // up there.
    LoadedLibraries libraries("GTK", { "libgtk-3.so.0", "libgdk-3.so.0" }, RTLD_NOW | RTLD_GLOBAL);
    bool complete = libraries.opened();
#define ORVEL_GTK_FIND(name) complete = libraries.take(name, #name) && complete;
    ORVEL_GTK_FUNCTIONS(ORVEL_GTK_FIND)
#undef ORVEL_GTK_FIND
    m_problem = libraries.problem();
    return complete;
}

// GTK marks its dialogs' makers as ending their arguments with a null; the types alone count.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
void GtkLibrary::useFailingFunctions()
{
#define ORVEL_GTK_FAILING(name) name = &FailingFunction<decltype(name)>::call;
    ORVEL_GTK_FUNCTIONS(ORVEL_GTK_FAILING)
#undef ORVEL_GTK_FAILING
}
#pragma GCC diagnostic pop

} // namespace orvel
