#include "platform/linux/SdlLibrary.h"

#include "platform/linux/FailingFunction.h"
#include "platform/linux/LoadedLibraries.h"

#include <dlfcn.h>

namespace orvel {

const SdlLibrary& SdlLibrary::get()
{
    static const SdlLibrary library;
    return library;
}

SdlLibrary::SdlLibrary()
{
    if (!load())
        useFailingFunctions();
}

bool SdlLibrary::load()
{
    // Global, as when linked: SDL's video and sound back ends are its own modules.
    LoadedLibraries library("SDL", { "libSDL2-2.0.so.0" }, RTLD_NOW | RTLD_GLOBAL);
    bool complete = library.opened();
#define ORVEL_SDL_FIND(name) complete = library.take(name, #name) && complete;
    ORVEL_SDL_FUNCTIONS(ORVEL_SDL_FIND)
#undef ORVEL_SDL_FIND
    m_problem = library.problem();
    return complete;
}

void SdlLibrary::useFailingFunctions()
{
    // SDL's own errors are negative numbers; its event queue's answer is a count, none.
#define ORVEL_SDL_FAILING(name) name = &FailingFunction<decltype(name), -1>::call;
    ORVEL_SDL_FUNCTIONS(ORVEL_SDL_FAILING)
#undef ORVEL_SDL_FAILING
    SDL_PollEvent = &FailingFunction<decltype(SDL_PollEvent)>::call;
    SDL_WaitEventTimeout = &FailingFunction<decltype(SDL_WaitEventTimeout)>::call;
    SDL_GetError = [] { return get().m_problem.c_str(); };
}

} // namespace orvel
