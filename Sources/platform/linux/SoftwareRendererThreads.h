#pragma once

namespace orvel {

// Mesa's software renderer rasterizes each frame on one helper thread per core and wakes every
// one of them for each frame. The program's decoders keep those cores busy while pictures
// arrive, so the window's frames get a few helpers: enough for a full-screen slideshow, and
// far fewer wake-ups taken from the decoders.
constexpr int softwareRendererThreadCap = 4;

// The helpers for a process that may run on `cores` cores: as many as cores, at most the cap.
int softwareRendererThreads(int cores);

// Sets the renderer's helper count for this process unless the user has chosen one
// (LP_NUM_THREADS). Called first thing at start, before any thread or OpenGL context.
void limitSoftwareRendererThreads();

} // namespace orvel
