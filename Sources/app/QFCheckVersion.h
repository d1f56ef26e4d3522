#pragma once

#include "core/String.h"
#include "core/ThreadObject.h"
#include "platform/linux/WebRequest.h"

namespace orvel {

class QFApp;
class RootView;

// One check for a newer build on the update server, on a thread of its own so that the main
// thread never waits for the network. A newer build is offered in a window unless the user
// chose to skip it and the check is the silent one of the start; a manual check also says when
// the program is up to date. A failed request or an answer of another form ends the check
// without a word.
//
// Made with `new` and forgotten: the thread keeps the check alive and releases it at its end.
class QFCheckVersion : public ThreadObject {
public:
    // What a check shows for the newest build the server names.
    enum Offer : int {
        OfferNothing,
        OfferUpdate,
        OfferUpToDate,
    };

    // Retains the root view, into which the windows are linked, and starts the thread.
    QFCheckVersion(QFApp* application, RootView* rootView, bool manual);
    ~QFCheckVersion() override;

    void threadEntry() override;

    // The whole check on the calling thread, with the given time-outs.
    static void check(QFApp* application, RootView* rootView, bool manual, const WebRequestLimits& limits);
    // The build between the two "<VERSION>" markers of the server's answer (0 when it is no
    // number); -1 when the request failed or the answer has not exactly two markers.
    static int fetchNewestBuild(const String& address, const WebRequestLimits& limits);
    static int newestBuildInAnswer(const String& answer);
    static Offer offerFor(int newestBuild, int skippedBuild, bool manual);

    // The update request and the download page on the server named by the preference
    // "UpdateServerAddress".
    static String updateAddress();
    static String downloadPageAddress();
    static String serverAddress();

    QFApp* application;
    bool manual;
    RootView* rootView;
};

} // namespace orvel
