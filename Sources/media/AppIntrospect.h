#pragma once

#include "core/String.h"

namespace orvel {

// The crash journal: small files in the application's data folder that exist while
// something risky is under way. One found at start tells that the previous run ended in
// the middle of that work.
//
// The running marker exists from the end of launching to the end of a clean shutdown. An
// action file holds the info text of one action (a file being loaded, the preference file
// being read or written). No state in memory and no lock: each action name is used by one
// thread at a time; the one state kept is whether the run ends at a signal.
class AppIntrospect {
public:
    AppIntrospect() = delete;

    // True when the previous run ended properly (it left no running marker). Between `begin`
    // and `finish` the answer is the one taken at `begin`, before this run wrote its marker.
    static bool wasClosedProperly();
    static void begin();
    static void finish();

    // The run ends by a signal (a logout), not by a crash: the actions under way did not end it,
    // and the next start must not take their files for the work that crashed the program. Their
    // files go, and an action begun from now writes none. The running marker stays: the next
    // start recovers the run's changes as after a kill.
    static void endAtSignal();

    static void beginAction(String action, String info);
    static void finishAction(String action);
    // True when the action's file does not exist. Otherwise `info` gets its text and the
    // answer is false; the file stays until `finishAction`.
    static bool actionDidFinish(String action, String& info);

    // The files, in the application's data folder.
    static String runningMarkerPath();
    static String actionPath(const String& action);
};

} // namespace orvel
