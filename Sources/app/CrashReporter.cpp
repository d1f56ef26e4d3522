/*
 * Prepares the place where a crash of this run writes its report, and uploads the reports found
 * there. The two halves meet only in the report folder. An upload goes from the folder to a
 * dictionary of names and texts, then to one packed text, then to a single post; sendLastCrashLog
 * runs that chain on a separate thread.
 */
#include "app/CrashReporter.h"

#include "core/Preferences.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/FileSystemPath.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/FatalSignalReport.h"
#include "platform/linux/File.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace {

constexpr const char* serverPreference = "CrashServerAddress";
// No server is contacted until one is set.
constexpr const char* defaultServer = "";
constexpr const char* uploadScriptPath = "/fd/qf/crashlogs/externRecordCrashLog.php";

String withFinalSlash(String path)
{
    if (!path.endsWith(String("/")))
        path += "/";
    return path;
}

bool isReportOfThisApplication(const String& name)
{
    // The application's name may stand anywhere in the file name, not only at its start.
    return name.find(applicationName()) >= 0 && name.find(String(".plist")) < 0;
}

// The size of a report that may be read whole; -1 for a FIFO, a device, a folder or a file
// far larger than any report the program writes, which are never opened.
long long readableReportSize(const String& path)
{
    std::error_code failed;
    std::filesystem::path file = encodeFileSystemPath(path);
    // Asked before any opening, since opening a FIFO that has no writer would block the thread.
    // Links are followed, so a link to a regular file passes.
    if (!std::filesystem::is_regular_file(file, failed) || failed)
        return -1;
    uintmax_t size = std::filesystem::file_size(file, failed);
    // A file of exactly the maximum size still passes. The error is tested first because the size
    // means nothing after a failure.
    if (failed || size > uintmax_t(CrashReporter::maximumReportBytes))
        return -1;
    return (long long)size;
}

} // namespace

void CrashReporter::sendLastCrashLog(String installationID, String uploadURL, int build)
{
    (new CrashReporterThread(installationID, uploadURL, build))->startThread();
}

String CrashReporter::reportFolder() { return String(withFinalSlash(appStatePath()), String("CrashReports/")); }

String CrashReporter::reportPathOfThisRun()
{
    // Taken once, at the first call, so that every later call in this process answers the same
    // path that was handed to the report writer. A first call at 09:05:07 UTC in process 412 gives
    // a name ending in "-090507_412.crash".
    static const std::string started = [] {
        time_t now = time(nullptr);
        tm utc {};
        char text[32] = "";
        if (gmtime_r(&now, &utc))
            strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &utc);
        return std::string(text);
    }();
    std::string name = applicationName().asCString() + "_" + started + "_" + std::to_string(getpid()) + ".crash";
    return String(reportFolder(), String(name.c_str()));
}

bool CrashReporter::installReportWriter(const String& version, int build)
{
    String folder = reportFolder();
    std::error_code ignored;
    // The folder is made now, ahead of any crash. An error here is dropped, and the answer is what
    // install returns.
    std::filesystem::create_directories(encodeFileSystemPath(folder), ignored);
    std::string header = "Program: " + applicationName().asCString() + "\nVersion: " + version.asCString() + " (build "
        + std::to_string(build) + ")\n";
    return FatalSignalReport::install(encodeFileSystemPath(reportPathOfThisRun()), header);
}

String CrashReporter::serverAddress() { return Preferences::stringValue(serverPreference, String(defaultServer)); }

// The script's path brings its own leading slash, so the server address is expected without a
// final one.
String CrashReporter::uploadScriptAddress() { return String(serverAddress(), String(uploadScriptPath)); }

bool CrashReporter::collectReports(const String& folder, Dictionary* reports)
{
    std::vector<String> names;
    if (!File::folderItems(folder, names))
        return false;
    long long total = 0;
    for (const String& name : names) {
        if (!isReportOfThisApplication(name))
            continue;
        String path(withFinalSlash(folder), name);
        auto* text = new String;
        long long size = readableReportSize(path);
        // A report that does not fit is entered empty and adds nothing to the total, so smaller
        // ones after it can still get in. With 3.5 MB taken of the 4, a report of 0.9 MB is left
        // empty, but a following one of 0.3 MB is read. The size test stands before the read, so a
        // refused file is not opened.
        if (size < 0 || total + size > maximumUploadBytes || !text->fillWithAsciiFile(path))
            text->assign("");
        else
            total += size;
        reports->setObject(name, text);
    }
    // Also true when no name matched; upload looks at the dictionary's length for that.
    return true;
}

String CrashReporter::packedReports(const Dictionary* reports)
{
    Data xml;
    xml.mode = StreamModeXML;
    xml.writeObject(reports);
    Data zipped;
    String text;
    // If zipping fails, the answer is an empty text.
    if (xml.zipTo(&zipped))
        zipped.binhexTo(text, 0, 16, nullptr);
    return text;
}

String CrashReporter::uploadAddress(const String& uploadURL, const String& installationID, int build)
{
    // The query starts here, so uploadURL must not have one already. Installation "7f" and build
    // 12 add "?id=7f&version=12".
    String address(uploadURL, String("?id="));
    address = String(address, percentEncodedForURL(installationID));
    address += "&version=";
    address += std::to_string(build).c_str();
    return address;
}

bool CrashReporter::upload(const String& folder, const String& installationID, const String& uploadURL, int build,
    const WebRequestLimits& limits)
{
    auto* reports = new Dictionary;
    reports->retain();
    // Reports entered with an empty text count too, so their names alone are enough for a post.
    bool sent = collectReports(folder, reports) && reports->length() > 0;
    // Nothing to send is no reason to ask the server.
    if (sent)
        PostStringToURL(uploadAddress(uploadURL, installationID, build), String("log"), packedReports(reports), limits);
    reports->release();
    // True says that there were reports and a post was tried, not that the server took them.
    return sent;
}

// The thread keeps its own strings because it runs on after sendLastCrashLog has returned.
CrashReporterThread::CrashReporterThread(String installationID, String uploadURL, int build)
    : ThreadObject(true)
    , installationID(std::move(installationID))
    , uploadURL(std::move(uploadURL))
    , build(build)
{
}

CrashReporterThread::~CrashReporterThread() = default;

void CrashReporterThread::threadEntry()
{
    CrashReporter::upload(CrashReporter::reportFolder(), installationID, uploadURL, build, WebRequestLimits());
}

} // namespace orvel
