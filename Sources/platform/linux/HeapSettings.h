#pragma once

namespace orvel {

// Lays out the C library's heaps for a program that decodes many pictures on many threads: what
// stays after an import is then near what a restart holds. Called first thing at start (and by
// the decoders' budget for programs that skip it); later calls change nothing.
void applyHeapSettings();

} // namespace orvel
