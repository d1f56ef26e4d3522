// Linked into every test executable. The system's libraries (Mesa and its LLVM rasteriser, X11,
// SDL, the session bus, fontconfig, GLib, GTK and the image loaders) keep allocations for the life of the process and synchronise
// inside uninstrumented code; only the framework's own leaks and races are of interest.

extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa\nleak:libgallium\nleak:libLLVM\nleak:libX11\nleak:libSDL2\nleak:libdrm\n"
           "leak:libglapi\nleak:dri\nleak:libxcb\nleak:libdbus\nleak:libfontconfig\n"
           "leak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\nleak:libgtk-3\nleak:libgdk-3\n";
}

// Tests ask for sizes no allocator can give, to see the failure handled: malloc answers null
// under the sanitizer too, as it does in the program.
// The sanitizer's watch on __tls_get_addr guesses a dynamic TLS block's bounds from the 16 bytes
// before it; when its own allocator placed the block 16 bytes past a page, it reads its chunk
// header as bounds and the leak checker crashes scanning them ("Tracer caught signal 11").
// Dynamic TLS belongs only to the system libraries loaded later (Mesa's), suppressed above.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "allocator_may_return_null=1:intercept_tls_get_addr=0";
}

extern "C" __attribute__((used)) const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\nrace:libLLVM\ndeadlock:libLLVM\ndeadlock:swrast_dri.so\n"
           // GLib's locks are futexes of its own, which the sanitizer does not see: GLib, GIO and the
           // image loaders built on them synchronise unseen.
           "race:libglib-2.0\nrace:libgio-2.0\nrace:libgdk_pixbuf-2.0\n"
           // The C library's time-zone state is guarded by a lock of its own, unseen as well.
           "race:tzset_internal\n"
           // FFmpeg's buffer pools count references with atomics of their own build, unseen too.
           "race:libavutil.so\nrace:libavcodec.so\nrace:libavformat.so\n";
}
