#include "platform/linux/Workspace.h"

#include "core/FileSystemPath.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "platform/linux/GtkAppChooser.h"
#include "platform/linux/Language.h"
#include "platform/linux/WebAddress.h"

#include <gio/gdesktopappinfo.h>
#include <atomic>
#include <gio/gio.h>
#include <string>
#include <sys/stat.h>

namespace orvel {

namespace {

// Every launch goes through GIO, which hands the URI or file to the program as an
// argument: no path is ever parsed by a shell.
bool launchDefaultForURI(const std::string& uri)
{
    GError* error = nullptr;
    bool launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error) {
        g_warning("Cannot open %s: %s", uri.c_str(), error->message);
        g_error_free(error);
    }
    return launched;
}

std::string fileURI(const String& path)
{
    GFile* file = g_file_new_for_path(stringToPOSIX(path).c_str());
    char* uri = g_file_get_uri(file);
    std::string result(uri ? uri : "");
    g_free(uri);
    g_object_unref(file);
    return result;
}

// The file manager's own "show this item" request; false when none answers it.
bool showItemInFileManager(const std::string& uri)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    const char* uris[] = { uri.c_str(), nullptr };
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    g_object_unref(bus);
    if (error)
        g_error_free(error);
    if (reply)
        g_variant_unref(reply);
    return reply != nullptr;
}

GAppInfo* applicationInfo(const String& application)
{
    std::string bytes = stringToPOSIX(application);
    if (String(application).pathExtension() == "desktop")
        return G_APP_INFO(g_desktop_app_info_new_from_filename(bytes.c_str()));
    // The program file: GIO quotes it and passes the files as separate arguments.
    char* quoted = g_shell_quote(bytes.c_str());
    GAppInfo* info = g_app_info_create_from_commandline(quoted, nullptr, G_APP_INFO_CREATE_NONE, nullptr);
    g_free(quoted);
    return info;
}

constexpr int programMissingSlot = 194;
constexpr int noProgramSlot = 195;

// The program a desktop entry starts, as its TryExec or Exec line names it; empty when it names none.
std::string programOfEntry(GKeyFile* entry)
{
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    if (char* tried = g_key_file_get_string(entry, group, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr)) {
        std::string program(tried);
        g_free(tried);
        if (!program.empty())
            return program;
    }
    char* exec = g_key_file_get_string(entry, group, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    std::string program;
    int argc = 0;
    char** argv = nullptr;
    if (exec && g_shell_parse_argv(exec, &argc, &argv, nullptr) && argc > 0)
        program = argv[0];
    g_strfreev(argv);
    g_free(exec);
    return program;
}

// Why GIO takes no program from the desktop entry: the entry cannot be read, names no program,
// or names one that is not there.
String refusedEntryReason(const std::string& path)
{
    GKeyFile* entry = g_key_file_new();
    GError* error = nullptr;
    String reason;
    if (!g_key_file_load_from_file(entry, path.c_str(), G_KEY_FILE_NONE, &error)) {
        reason = String(error->message);
        g_error_free(error);
    } else {
        std::string program = programOfEntry(entry);
        reason = tableText(program.empty() ? noProgramSlot : programMissingSlot);
        reason.replace(String("<PROGRAM>"), String(program.c_str()));
    }
    g_key_file_free(entry);
    return reason;
}

std::atomic<void (*)(const String&)> openQuestion { nullptr };

// The content types the desktop shows rather than runs: pictures, movies, sounds and
// documents. Anything else (programs, scripts, archives, desktop entries, unknown data) is
// asked about. Documents are named exactly: scripts and desktop entries are kinds of
// "text/plain" for GIO.
bool isShownType(const std::string& type)
{
    for (const char* family : { "image/", "video/", "audio/" }) {
        if (type.rfind(family, 0) == 0)
            return true;
    }
    const char* const documents[] = { "text/plain", "text/html", "text/rtf", "text/csv", "application/pdf",
        "application/postscript", "application/rtf", "application/msword", "application/vnd.ms-excel",
        "application/vnd.ms-powerpoint", "application/x-indesign", "application/vnd.apple.keynote",
        "application/vnd.apple.pages", "application/vnd.apple.numbers", "application/x-iwork-keynote-sffkey",
        "application/x-iwork-pages-sffpages", "application/x-iwork-numbers-sffnumbers" };
    for (const char* document : documents) {
        if (type == document)
            return true;
    }
    // The office suites' document families; their macro-enabled kinds are named otherwise.
    const char* const suites[] = { "application/vnd.oasis.opendocument.", "application/vnd.openxmlformats-officedocument." };
    for (const char* family : suites) {
        if (type.rfind(family, 0) == 0)
            return true;
    }
    return false;
}

// The type the desktop's launcher goes by: the file's name, and its content when the name
// leaves the type uncertain.
std::string contentTypeOf(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info
        = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    std::string type;
    if (info) {
        const char* known = g_file_info_get_content_type(info);
        type = known ? known : "";
        g_object_unref(info);
    }
    g_object_unref(file);
    return type;
}

} // namespace

String refusedApplicationReason(const String& application)
{
    std::string bytes = stringToPOSIX(application);
    if (application.pathExtension() == "desktop")
        return refusedEntryReason(bytes);
    String reason = tableText(programMissingSlot);
    reason.replace(String("<PROGRAM>"), application);
    return reason;
}

String launchFailureReason(GError* error)
{
    if (error && error->message && *error->message)
        return String(error->message);
    return tableText(noProgramSlot);
}

bool needsProgramChoice(const String& path)
{
    std::string bytes = stringToPOSIX(path);
    struct stat info;
    if (stat(bytes.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return true;
    return !isShownType(contentTypeOf(bytes));
}

bool isShownWebAddress(const String& url)
{
    WebAddress address;
    return parseWebAddress(url.asCString(), address);
}

void ApplicationService::setOpenQuestion(void (*ask)(const String& path)) { openQuestion = ask; }

String withoutImageSequenceComponent(String path)
{
    path.replace(String("/(* IMAGE SEQUENCE)"), String());
    return path;
}

bool ShowURL(String url, bool isFile)
{
    if (isFile) {
        // A local file opens only when its type is one the desktop shows.
        if (!File::exists(url) || needsProgramChoice(url))
            return false;
        return launchDefaultForURI(fileURI(url));
    }
    WebAddress address;
    if (!parseWebAddress(url.asCString(), address)) {
        g_warning("Not a web address: %s", url.asCString().c_str());
        return false;
    }
    return launchDefaultForURI(address.text);
}

bool openFileOrAsk(String path)
{
    path = withoutImageSequenceComponent(path);
    if (!needsProgramChoice(path))
        return launchDefaultForURI(fileURI(path));
    void (*ask)(const String&) = openQuestion.load();
    (ask ? ask : askApplicationToOpen)(path);
    return true;
}

bool ApplicationService::openFileInWorkspace(String path) { return !isMainThread() || openFileOrAsk(path); }

bool ApplicationService::revealFileWorkspace(String path)
{
    if (!isMainThread())
        return false;
    path = withoutImageSequenceComponent(path);
    if (!File::exists(path))
        return false;
    if (File::isFolder(path))
        return launchDefaultForURI(fileURI(path));
    if (showItemInFileManager(fileURI(path)))
        return true;
    String folder = path.subString(0, path.length() - path.lastPathComponent().length());
    return launchDefaultForURI(fileURI(folder));
}

String ApplicationService::openFileInWorkspaceWithApp(String application, String path)
{
    if (!isMainThread())
        return String();
    path = withoutImageSequenceComponent(path);
    GAppInfo* info = applicationInfo(application);
    if (!info)
        return refusedApplicationReason(application);
    GFile* file = g_file_new_for_path(stringToPOSIX(path).c_str());
    GList* files = g_list_append(nullptr, file);
    GError* error = nullptr;
    String reason;
    if (!g_app_info_launch(info, files, nullptr, &error))
        reason = launchFailureReason(error);
    if (error)
        g_error_free(error);
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(info);
    return reason;
}

} // namespace orvel
