#include "platform/linux/FFmpegLibraries.h"

#include <cerrno>
#include <dlfcn.h>
#include <type_traits>
#include <vector>

namespace orvel {

namespace {

// The libraries by the names of the versions the program was built against.
#define ORVEL_FFMPEG_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)
const char* const libraryNames[] = {
    ORVEL_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    ORVEL_FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
};
#undef ORVEL_FFMPEG_SONAME

// A function of FFmpeg's type that fails as FFmpeg's own do: a negative error, or nothing.
template<typename Function>
struct Failing;

template<typename Result, typename... Arguments>
struct Failing<Result (*)(Arguments...)> {
    static Result call(Arguments...)
    {
        if constexpr (std::is_void_v<Result>)
            return;
        else if constexpr (std::is_integral_v<Result> && std::is_signed_v<Result>)
            return Result(AVERROR(ENOSYS));
        else
            return Result {};
    }
};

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
    std::vector<void*> handles;
    for (const char* name : libraryNames) {
        void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            m_problem = std::string("FFmpeg's library ") + name + " cannot be loaded" + (why ? std::string(": ") + why : "");
            return false;
        }
        handles.push_back(handle);
    }
    auto find = [&](const char* name) -> void* {
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name))
                return symbol;
        m_problem = std::string("FFmpeg's libraries lack ") + name;
        return nullptr;
    };
    bool complete = true;
#define ORVEL_FFMPEG_FIND(name)                                                                                         \
    name = reinterpret_cast<decltype(name)>(find(#name));                                                              \
    complete = name != nullptr && complete;
    ORVEL_FFMPEG_FUNCTIONS(ORVEL_FFMPEG_FIND)
#undef ORVEL_FFMPEG_FIND
    // The libraries stay loaded for the rest of the run: what they made may outlive any caller.
    return complete;
}

// FFmpeg marks some functions' results as not to be ignored; the types alone are what counts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
void FFmpegLibraries::useFailingFunctions()
{
#define ORVEL_FFMPEG_FAILING(name) name = &Failing<decltype(name)>::call;
    ORVEL_FFMPEG_FUNCTIONS(ORVEL_FFMPEG_FAILING)
#undef ORVEL_FFMPEG_FAILING
}
#pragma GCC diagnostic pop

} // namespace orvel
