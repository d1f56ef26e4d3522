#include "platform/linux/GtkFileChooserPanel.h"

#include "core/FileSystemPath.h"
#include "platform/linux/GtkHost.h"
#include "platform/linux/GtkLibrary.h"
#include "platform/linux/GtkModalDialog.h"
#include "platform/linux/GtkPanelParent.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

namespace orvel {

namespace {

// A glob that matches the extension in any case: GTK 3's patterns are case-sensitive.
std::string caseInsensitivePattern(const String& extension)
{
    std::string pattern = "*.";
    for (unsigned char byte : extension.asCString()) {
        if (std::isalpha(byte) && byte < 0x80) {
            pattern += '[';
            pattern += char(std::tolower(byte));
            pattern += char(std::toupper(byte));
            pattern += ']';
        } else if (byte == '*' || byte == '?' || byte == '[' || byte == ']') {
            pattern += '[';
            pattern += char(byte);
            pattern += ']';
        } else {
            pattern += char(byte);
        }
    }
    return pattern;
}

void addFileTypeFilter(GtkFileChooser* chooser, const std::vector<String>& fileTypes)
{
    if (fileTypes.empty())
        return;
    GtkFileFilter* filter = gtk().gtk_file_filter_new();
    std::string name;
    for (const String& type : fileTypes) {
        std::string pattern = caseInsensitivePattern(type);
        gtk().gtk_file_filter_add_pattern(filter, pattern.c_str());
        name += (name.empty() ? "*." : ", *.") + type.asCString();
    }
    gtk().gtk_file_filter_set_name(filter, name.c_str());
    gtk().gtk_file_chooser_add_filter(chooser, filter);
}

String resolvedAlias(const String& path)
{
    std::error_code error;
    std::filesystem::path native(stringToPOSIX(path));
    if (!std::filesystem::is_symlink(native, error))
        return path;
    std::filesystem::path target = std::filesystem::canonical(native, error);
    return error ? path : decodeFileSystemName(target.native());
}

std::vector<String> chosenPaths(GtkFileChooser* chooser, bool resolveAliases)
{
    std::vector<String> paths;
    GSList* names = gtk().gtk_file_chooser_get_filenames(chooser);
    for (GSList* entry = names; entry; entry = entry->next) {
        String path = decodeFileSystemName(static_cast<const char*>(entry->data));
        paths.push_back(resolveAliases ? resolvedAlias(path) : path);
    }
    g_slist_free_full(names, g_free);
    return paths;
}

std::string buttonLabel(const String& prompt, const char* fallback)
{
    return prompt.length() ? prompt.asCString() : std::string(fallback);
}

// GTK's open action takes a chosen folder for a place to go into, and answers only with files.
// A panel that chooses files and folders accepts with a response of its own, which GTK passes
// through untouched, and takes what is selected, or the folder shown when nothing is.
constexpr gint takeSelectionResponse = 1;

// The folder the last confirmed panel of the run showed.
std::string& lastShownFolder()
{
    static std::string folder;
    return folder;
}

// A panel opens on a folder, the last one shown or the home folder: left to itself GTK opens
// on its recent files, where a folder panel cannot take a folder typed or shown.
void openOnAFolder(GtkFileChooser* chooser)
{
    const std::string& last = lastShownFolder();
    std::error_code error;
    bool lastIsThere = !last.empty() && std::filesystem::is_directory(last, error);
    gtk().gtk_file_chooser_set_current_folder(chooser, lastIsThere ? last.c_str() : g_get_home_dir());
}

GtkWidget* newChooserDialog(
    const String& title, GtkFileChooserAction action, const std::string& acceptLabel, gint acceptResponse)
{
    std::string titleText = title.asCString();
    GtkWidget* dialog = gtk().gtk_file_chooser_dialog_new(titleText.c_str(), nullptr, action, "_Cancel",
        GTK_RESPONSE_CANCEL, acceptLabel.c_str(), acceptResponse, nullptr);
    setPanelParent(dialog);
    openOnAFolder(asFileChooser(dialog));
    return dialog;
}

std::vector<String> selectionOrShownFolder(GtkFileChooser* chooser, bool resolveAliases)
{
    std::vector<String> paths = chosenPaths(chooser, resolveAliases);
    if (paths.empty()) {
        if (gchar* folder = gtk().gtk_file_chooser_get_current_folder(chooser)) {
            paths.push_back(decodeFileSystemName(folder));
            g_free(folder);
        }
    }
    return paths;
}

// What the person answered, read while the answer is emitted: once the dialog's loop goes on,
// a folder still loading may reset the list and lose the selection that was clicked on.
struct ChooserAnswer {
    bool resolveAliases { false };
    gint response { GTK_RESPONSE_NONE };
    std::vector<String> paths;
};

void takeAnswer(GtkDialog* dialog, gint response, gpointer data)
{
    auto* answer = static_cast<ChooserAnswer*>(data);
    GtkFileChooser* chooser = asFileChooser(dialog);
    answer->response = response;
    if (response == takeSelectionResponse || response == GTK_RESPONSE_ACCEPT) {
        if (gchar* folder = gtk().gtk_file_chooser_get_current_folder(chooser)) {
            lastShownFolder() = folder;
            g_free(folder);
        }
    }
    if (response == takeSelectionResponse)
        answer->paths = selectionOrShownFolder(chooser, answer->resolveAliases);
    else if (response == GTK_RESPONSE_ACCEPT)
        answer->paths = chosenPaths(chooser, answer->resolveAliases);
    else
        answer->paths.clear();
}

// Runs the dialog modally and closes it.
SystemPanelResult runChooserDialog(GtkWidget* dialog, bool resolveAliases, gint acceptResponse = GTK_RESPONSE_ACCEPT)
{
    PanelFocusReturn focusReturn;
    gtk().gtk_window_set_modal(asWindow(dialog), TRUE);
    gtk().gtk_dialog_set_default_response(asDialog(dialog), acceptResponse);
    ChooserAnswer answer;
    answer.resolveAliases = resolveAliases;
    // Connected after the chooser's own handler, which holds back an answer it checks first.
    g_signal_connect(dialog, "response", G_CALLBACK(takeAnswer), &answer);
    // Nothing to take (a list of recent files with none selected): the panel stays.
    gint response;
    do {
        answer.response = GTK_RESPONSE_NONE;
        response = runModalDialog(asDialog(dialog));
    } while (response == takeSelectionResponse && answer.paths.empty());
    SystemPanelResult result;
    bool confirmed = response == GTK_RESPONSE_ACCEPT || response == takeSelectionResponse;
    if (confirmed && answer.response == response) {
        result.result = SystemPanelResult::confirmed;
        result.paths = std::move(answer.paths);
    }
    gtk().gtk_widget_destroy(dialog);
    // Lets the dialog's window go at once rather than at the next main tick.
    GtkHost::pumpEvents();
    return result;
}

bool gtkAvailable()
{
    if (GtkHost::start())
        return true;
    fprintf(stderr, "No file chooser: GTK cannot reach the display\n");
    return false;
}

} // namespace

SystemPanelResult GtkFileChooserPanel::runOpenPanel(const OpenPanelOptions& options)
{
    if (!gtkAvailable())
        return {};
    bool foldersOnly = options.canChooseDirectories && !options.canChooseFiles;
    bool filesAndFolders = options.canChooseDirectories && options.canChooseFiles;
    gint acceptResponse = filesAndFolders ? takeSelectionResponse : GTK_RESPONSE_ACCEPT;
    GtkWidget* dialog = newChooserDialog(options.title,
        foldersOnly ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        buttonLabel(options.prompt, "_Open"), acceptResponse);
    GtkFileChooser* chooser = asFileChooser(dialog);
    gtk().gtk_file_chooser_set_select_multiple(chooser, options.allowsMultipleSelection);
    gtk().gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!foldersOnly)
        addFileTypeFilter(chooser, options.fileTypes);
    return runChooserDialog(dialog, options.resolvesAliases, acceptResponse);
}

SystemPanelResult GtkFileChooserPanel::runSavePanel(const SavePanelOptions& options)
{
    if (!gtkAvailable())
        return {};
    GtkWidget* dialog = newChooserDialog(
        options.title, GTK_FILE_CHOOSER_ACTION_SAVE, buttonLabel(options.prompt, "_Save"), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = asFileChooser(dialog);
    gtk().gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk().gtk_file_chooser_set_create_folders(chooser, options.canCreateDirectories);
    gtk().gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    addFileTypeFilter(chooser, options.fileTypes);
    // Names here always show their extension: there is nothing to hide it with.
    SystemPanelResult answer = runChooserDialog(dialog, false);
    for (String& path : answer.paths)
        path = withAllowedExtension(path, options.fileTypes);
    return answer;
}

String GtkFileChooserPanel::withAllowedExtension(const String& path, const std::vector<String>& fileTypes)
{
    if (fileTypes.empty())
        return path;
    String extension = path.pathExtension();
    for (const String& type : fileTypes) {
        if (extension.length() == type.length() && extension.findCaseInsensitive(type) == 0)
            return path;
    }
    return String(path, String(String("."), fileTypes.front()));
}

} // namespace orvel
