#pragma once

#include "core/String.h"
#include "core/ThreadObject.h"
#include "platform/linux/WebRequest.h"

namespace orvel {

class Dictionary;

// Sends the crash reports of this application to the maker's crash server, once the user
// asked for it after an improper end. The reports are the program's own, written by a crash
// into the report folder; they are packed into one text (a dictionary of file name to content
// in the XML object form, zipped, in hexadecimal text) and posted as the form field "log";
// they stay where they are.
class CrashReporter {
public:
    CrashReporter() = delete;

    // Whether a crash server is set: without one the start-up offers no send button.
    static bool enabled() { return !serverAddress().isEmpty(); }

    // A report the program writes holds a backtrace and a few lines.
    static constexpr long long maximumReportBytes = 1024 * 1024;
    static constexpr long long maximumUploadBytes = 4 * 1024 * 1024;
    // Starts the upload on a thread of its own and returns at once; its result is not looked at.
    static void sendLastCrashLog(String installationID, String uploadURL, int build);

    // The application's state folder, then "CrashReports/".
    static String reportFolder();
    // From now on a crash writes its report into the report folder, named after the
    // application, the start time and the process: the signal, a backtrace, the version (as
    // the about box shows it) and build, and the crash journal's last step.
    static bool installReportWriter(const String& version, int build);
    // The report a crash of this process would write.
    static String reportPathOfThisRun();
    // The upload script on the server named by the preference "CrashServerAddress".
    static String uploadScriptAddress();
    // The crash server's scheme and host; empty in a run kept off the network.
    static String serverAddress();

    // The whole upload on the calling thread. False, sending nothing, when the folder cannot
    // be listed or holds no report to send.
    static bool upload(const String& folder, const String& installationID, const String& uploadURL, int build,
        const WebRequestLimits& limits);
    // Every entry of the folder whose name holds the application's name and not
    // ".plist", read as single-byte text, under its name. Empty, and never opened, when it
    // is no regular file, is above `maximumReportBytes` or would take the reports above
    // `maximumUploadBytes`; empty when it cannot be read.
    static bool collectReports(const String& folder, Dictionary* reports);
    // The reports in the form the server reads.
    static String packedReports(const Dictionary* reports);
    // The script's address with the installation (encoded for a query) and the build.
    static String uploadAddress(const String& uploadURL, const String& installationID, int build);
};

// One upload, released when its thread ends.
class CrashReporterThread : public ThreadObject {
public:
    CrashReporterThread(String installationID, String uploadURL, int build);
    ~CrashReporterThread() override;

    void threadEntry() override;

    String installationID;
    String uploadURL;
    int build;
};

} // namespace orvel
