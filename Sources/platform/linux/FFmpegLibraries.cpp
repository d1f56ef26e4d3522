#include "platform/linux/FFmpegLibraries.h"

#include "platform/linux/FailingFunction.h"
#include "platform/linux/LoadedLibraries.h"

#include <cerrno>
#include <dlfcn.h>

namespace orvel {

namespace {

// The libraries by the names of the versions the program was built against.
#define ORVEL_FFMPEG_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)
const std::initializer_list<const char*> libraryNames = {
    ORVEL_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
};
#undef ORVEL_FFMPEG_SONAME

} // namespace

const FFmpegLibraries& FFmpegLibraries::get()
{
    static const FFmpegLibraries libraries;
    return libraries;
}

FFmpegLibraries::FFmpegLibraries()
{
    if (!load())
        useFailingFunctions();
}

bool FFmpegLibraries::load()
{
    LoadedLibraries libraries("FFmpeg", libraryNames, RTLD_NOW | RTLD_LOCAL);
    bool complete = libraries.opened();
#define ORVEL_FFMPEG_FIND(name) complete = libraries.take(name, #name) && complete;
    ORVEL_FFMPEG_FUNCTIONS(ORVEL_FFMPEG_FIND)
#undef ORVEL_FFMPEG_FIND
    m_problem = libraries.problem();
    return complete;
}

// FFmpeg marks some functions' results as not to be ignored; the types alone are what counts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
void FFmpegLibraries::useFailingFunctions()
{
#define ORVEL_FFMPEG_FAILING(name) name = &FailingFunction<decltype(name), AVERROR(ENOSYS)>::call;
    ORVEL_FFMPEG_FUNCTIONS(ORVEL_FFMPEG_FAILING)
#undef ORVEL_FFMPEG_FAILING
}
#pragma GCC diagnostic pop

} // namespace orvel
