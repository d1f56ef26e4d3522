#include "platform/linux/SdlLibrary.h"

#include "support/MappedLibrary.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A process with every library of the program maps no SDL until it asks for a window, a
// screen or a sound: its start no longer loads and relocates SDL and what it brings (the
// sound servers' clients among them). The first call loads it, and it then works.
TEST(SdlLibraryTest, IsLoadedByItsFirstUseNotByTheStart)
{
    for (const char* library : { "libSDL2-2.0.so", "libpulse.so", "libasound.so" })
        EXPECT_FALSE(libraryMapped(library)) << library;

    EXPECT_EQ(sdl().SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(sdl().loadProblem(), "");
    EXPECT_TRUE(libraryMapped("libSDL2-2.0.so"));
    ASSERT_EQ(sdl().SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << sdl().SDL_GetError();
    SDL_Event event {};
    event.type = SDL_USEREVENT;
    EXPECT_EQ(sdl().SDL_PushEvent(&event), 1);
    SDL_Event received {};
    EXPECT_EQ(sdl().SDL_PollEvent(&received), 1);
    EXPECT_EQ(received.type, Uint32(SDL_USEREVENT));
    sdl().SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
