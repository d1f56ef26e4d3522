#pragma once

namespace orvel {

// Whether the run before this one ended properly, as the crash journal told when the
// catalogue folder opened. From the end of launching on, the journal's running marker is
// this run's own: asked later, it would take every run for one that crashed, and a
// catalogue opened then would bring back, from its recovery copy, changes the user chose
// not to save.
class PreviousRunEnd {
public:
    PreviousRunEnd() = delete;

    // Takes the journal's answer for the rest of the run; when the catalogue folder opens.
    static void latch();
    // The catalogue module stops: the journal is asked again.
    static void forget();
    // The latched answer, else the journal's now.
    static bool wasProper();
};

} // namespace orvel
