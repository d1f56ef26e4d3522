#include "platform/linux/FFmpegLibraries.h"
#include "platform/linux/MovieFile.h"

#include "support/MappedLibrary.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A process with every library of the program loads none of FFmpeg's until a movie is asked
// for: its start no longer loads and relocates them. The first movie opened brings them.
TEST(FFmpegLibrariesTest, AreLoadedByTheFirstMovieNotByTheStart)
{
    for (const char* library : { "libavformat.so", "libavcodec.so", "libswscale.so", "libswresample.so" })
        EXPECT_FALSE(libraryMapped(library)) << library;

    MovieFile movie;
    EXPECT_FALSE(movie.open("/nonexistent/clip.mp4"));
    EXPECT_FALSE(movie.error().empty());

    EXPECT_EQ(FFmpegLibraries::get().loadProblem(), "");
    for (const char* library : { "libavformat.so", "libavcodec.so", "libavutil.so", "libswscale.so", "libswresample.so" })
        EXPECT_TRUE(libraryMapped(library)) << library;
    EXPECT_NE(FFmpegLibraries::get().avformat_open_input, nullptr);
}

} // namespace
