#include "render/GLTestSupport.h"

#include "platform/linux/GtkFileChooserPanel.h"
#include "platform/linux/GtkHost.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/Window.h"
#include "platform/TemporaryFolder.h"

#include <SDL2/SDL_syswm.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

GtkDialog* visibleChooser()
{
    GList* windows = gtk_window_list_toplevels();
    GtkDialog* chooser = nullptr;
    for (GList* entry = windows; entry; entry = entry->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(entry->data) && gtk_widget_get_visible(GTK_WIDGET(entry->data)))
            chooser = GTK_DIALOG(entry->data);
    }
    g_list_free(windows);
    return chooser;
}

// Plays the person at the chooser: once the dialog is up inside its modal loop, acts on it.
// A timeout, not an idle source, so that a busy loop still runs it; removed with the hand, so
// that a hand that never acted cannot act on a later test's chooser.
class ChooserHand {
public:
    explicit ChooserHand(std::function<void(GtkDialog*)> act)
        : m_act(std::move(act))
        , m_source(g_timeout_add(10, &ChooserHand::tryToAct, this))
    {
    }
    ChooserHand(const ChooserHand&) = delete;
    ChooserHand& operator=(const ChooserHand&) = delete;
    ~ChooserHand()
    {
        if (m_source)
            g_source_remove(m_source);
    }

private:
    static gboolean tryToAct(gpointer data)
    {
        auto* hand = static_cast<ChooserHand*>(data);
        GtkDialog* chooser = visibleChooser();
        if (!chooser)
            return G_SOURCE_CONTINUE;
        hand->m_source = 0;
        hand->m_act(chooser);
        return G_SOURCE_REMOVE;
    }

    std::function<void(GtkDialog*)> m_act;
    guint m_source;
};

// The first widget inside `widget`, itself included, that matches.
template <typename Match> GtkWidget* findWidget(GtkWidget* widget, Match matches)
{
    if (matches(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* entry = children; entry && !found; entry = entry->next)
        found = findWidget(GTK_WIDGET(entry->data), matches);
    g_list_free(children);
    return found;
}

GtkButton* buttonLabelled(GtkWidget* widget, const char* label)
{
    GtkWidget* found = findWidget(widget, [label](GtkWidget* candidate) {
        const char* text = GTK_IS_BUTTON(candidate) ? gtk_button_get_label(GTK_BUTTON(candidate)) : nullptr;
        return text && std::strcmp(text, label) == 0;
    });
    return found ? GTK_BUTTON(found) : nullptr;
}

// As the user's shift-click over the whole list does; the chooser's own select-all of an open
// panel takes files only.
void selectEveryEntry(GtkFileChooser* chooser)
{
    GtkWidget* list = findWidget(GTK_WIDGET(chooser), [](GtkWidget* candidate) { return GTK_IS_TREE_VIEW(candidate); });
    if (list)
        gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)));
}

// Once the chooser is up and shows what `ready` waits for, clicks the button of that label; a
// chooser that was not ready in time, or is still up at the deadline after the click (a save
// panel checks its name before it answers), is cancelled, so that the run ends.
class ClickingHand {
public:
    ClickingHand(const char* label, std::function<void(GtkFileChooser*)> prepare,
        std::function<bool(GtkFileChooser*)> ready)
        : m_label(label)
        , m_prepare(std::move(prepare))
        , m_ready(std::move(ready))
        , m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(10))
    {
        m_source = g_timeout_add(10, &ClickingHand::step, this);
    }
    ClickingHand(const ClickingHand&) = delete;
    ClickingHand& operator=(const ClickingHand&) = delete;
    ~ClickingHand()
    {
        if (m_source)
            g_source_remove(m_source);
    }

    // The chooser's title, as the hand first saw it.
    std::string title;

private:
    static gboolean step(gpointer data)
    {
        auto* hand = static_cast<ClickingHand*>(data);
        GtkDialog* chooser = visibleChooser();
        bool late = std::chrono::steady_clock::now() > hand->m_deadline;
        if (hand->m_clicked)
            return hand->awaitAnswer(chooser, late);
        if (!chooser)
            return G_SOURCE_CONTINUE;
        if (hand->title.empty())
            hand->title = gtk_window_get_title(GTK_WINDOW(chooser));
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        if (hand->m_prepare) {
            hand->m_prepare(files);
            hand->m_prepare = nullptr;
        }
        if (!hand->m_ready(files) && !late)
            return G_SOURCE_CONTINUE;
        GtkButton* button = late ? nullptr : buttonLabelled(GTK_WIDGET(chooser), hand->m_label);
        EXPECT_NE(button, nullptr) << "ready in time, with its button";
        if (!button)
            return hand->cancel(chooser);
        hand->m_clicked = chooser;
        gtk_button_clicked(button);
        return G_SOURCE_CONTINUE;
    }

    gboolean awaitAnswer(GtkDialog* chooser, bool late)
    {
        if (chooser != m_clicked) {
            m_source = 0;
            return G_SOURCE_REMOVE;
        }
        if (!late)
            return G_SOURCE_CONTINUE;
        ADD_FAILURE() << "the chooser was still up at the deadline after the click";
        return cancel(chooser);
    }

    gboolean cancel(GtkDialog* chooser)
    {
        m_source = 0;
        gtk_dialog_response(chooser, GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }

    const char* m_label;
    std::function<void(GtkFileChooser*)> m_prepare;
    std::function<bool(GtkFileChooser*)> m_ready;
    std::chrono::steady_clock::time_point m_deadline;
    GtkDialog* m_clicked { nullptr };
    guint m_source { 0 };
};

size_t selectedCount(GtkFileChooser* chooser)
{
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    size_t count = g_slist_length(names);
    g_slist_free_full(names, g_free);
    return count;
}

std::string shownFolder(GtkFileChooser* chooser)
{
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string shown = folder ? folder : "";
    g_free(folder);
    return shown;
}

class GtkFileChooserPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chooser keeps its settings: in memory, not in the settings of the user running the tests.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        if (GtkHost::start())
            return;
        const char* ci = std::getenv("CI");
        if (ci && std::strcmp(ci, "true") == 0)
            FAIL() << "GTK cannot reach a display, and CI must run the file chooser tests";
        GTEST_SKIP() << "no display for GTK: run under xvfb-run";
    }

    GtkFileChooserPanel panel;
};

TEST_F(GtkFileChooserPanelTest, ASavePanelConfirmedWithABareNameAnswersOnePathWithTheExtension)
{
    TemporaryFolder folder;
    // The name is taken in the folder the panel shows once it has gone there.
    ClickingHand hand(
        "_Save",
        [&folder](GtkFileChooser* chooser) {
            gtk_file_chooser_set_current_folder(chooser, folder.path().c_str());
            gtk_file_chooser_set_current_name(chooser, "catalogue");
        },
        [&folder](GtkFileChooser* chooser) { return shownFolder(chooser) == folder.path(); });
    SavePanelOptions options;
    options.title = String("Export the catalogue");
    options.fileTypes = { String("xml") };
    SystemPanelResult answer = panel.runSavePanel(options);

    EXPECT_EQ(hand.title, "Export the catalogue");
    EXPECT_EQ(answer.result, SystemPanelResult::confirmed);
    ASSERT_EQ(answer.paths.size(), 1u);
    EXPECT_EQ(answer.paths[0], String((folder.path() + "/catalogue.xml").c_str()));
}

TEST_F(GtkFileChooserPanelTest, ACancelledOpenPanelAnswersCancelledWithoutPaths)
{
    ChooserHand hand([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
    OpenPanelOptions options;
    options.title = String("Import");
    options.canChooseFiles = true;
    options.allowsMultipleSelection = true;
    options.fileTypes = { String("jpg") };
    SystemPanelResult answer = panel.runOpenPanel(options);
    EXPECT_EQ(answer.result, SystemPanelResult::cancelled);
    EXPECT_TRUE(answer.paths.empty());
}

// GTK's open action would go into a chosen folder instead of answering with it.
TEST_F(GtkFileChooserPanelTest, AFilesAndFoldersPanelAnswersTheSelectionFoldersIncludedOrTheShownFolder)
{
    TemporaryFolder folder;
    std::filesystem::path base(folder.path());
    std::filesystem::create_directory(base / "shots");
    std::ofstream(base / "a.jpg") << "x";
    struct Case {
        const char* what;
        const char* shown;
        std::vector<std::string> selected;
        std::vector<std::string> answered;
    };
    // A folder with entries may select one of its own while it loads: "nothing" is an empty one.
    const Case cases[] = {
        { "a folder", "", { "shots" }, { "shots" } },
        { "a file and a folder", "", { "a.jpg", "shots" }, { "a.jpg", "shots" } },
        { "nothing: the folder shown", "shots", {}, { "shots" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown = *c.shown ? (base / c.shown).string() : folder.path();
        auto showFolder = [&](GtkFileChooser* chooser) { gtk_file_chooser_set_current_folder(chooser, shown.c_str()); };
        ClickingHand hand("Import", showFolder, [&](GtkFileChooser* chooser) {
            if (shownFolder(chooser) != shown)
                return false;
            // Selecting a name replaces the selection: the two names are all of the folder.
            if (c.selected.size() > 1)
                selectEveryEntry(chooser);
            else if (c.selected.size() == 1)
                gtk_file_chooser_select_filename(chooser, (base / c.selected.front()).c_str());
            return selectedCount(chooser) == c.selected.size();
        });
        OpenPanelOptions options;
        options.title = String("Import");
        options.prompt = String("Import");
        options.canChooseFiles = true;
        options.canChooseDirectories = true;
        options.allowsMultipleSelection = true;
        SystemPanelResult answer = panel.runOpenPanel(options);
        EXPECT_EQ(answer.result, SystemPanelResult::confirmed);
        std::vector<std::string> expected;
        for (const std::string& name : c.answered)
            expected.push_back((base / name).string());
        std::vector<std::string> answered;
        for (const String& path : answer.paths)
            answered.push_back(path.asCString());
        std::sort(answered.begin(), answered.end());
        EXPECT_EQ(answered, expected);
    }
}

// Left to itself GTK opens on its recent files, where a folder panel's button stays dimmed
// whatever folder is typed: a panel opens on the folder the last one showed.
TEST_F(GtkFileChooserPanelTest, AFolderPanelOpensOnTheFolderTheLastPanelShowed)
{
    TemporaryFolder folder;
    OpenPanelOptions options;
    options.title = String("Move");
    options.prompt = String("Move");
    options.canChooseDirectories = true;
    auto shows = [](const std::string& expected) {
        return [expected](GtkFileChooser* chooser) { return shownFolder(chooser) == expected; };
    };
    {
        auto showFolder = [&](GtkFileChooser* chooser) { gtk_file_chooser_set_current_folder(chooser, folder.path().c_str()); };
        ClickingHand hand("Move", showFolder, shows(folder.path()));
        SystemPanelResult answer = panel.runOpenPanel(options);
        ASSERT_EQ(answer.result, SystemPanelResult::confirmed);
    }
    ClickingHand hand("Move", nullptr, shows(folder.path()));
    SystemPanelResult answer = panel.runOpenPanel(options);
    EXPECT_EQ(answer.result, SystemPanelResult::confirmed);
    ASSERT_EQ(answer.paths.size(), 1u);
    EXPECT_EQ(answer.paths[0], String(folder.path().c_str()));
}

// The desktop keeps a panel above the program's window, as that window's dialog.
TEST_F(GtkFileChooserPanelTest, APanelIsADialogOfTheProgramsWindow)
{
    ORVEL_REQUIRE_GL();
    auto* window = new orvel::Window;
    window->init({ 100, 100, 500, 400 }, "main", WindowTypeNormal, true, 0, 0);
    ASSERT_NE(window->nativeWindow(), nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window->nativeWindow()->sdlWindow(), &info));

    ::Window parent = 0;
    ChooserHand hand([&parent](GtkDialog* dialog) {
        GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(dialog));
        XGetTransientForHint(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), &parent);
        gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    });
    OpenPanelOptions options;
    options.title = String("Choose");
    options.canChooseDirectories = true;
    panel.runOpenPanel(options);
    EXPECT_EQ(parent, info.info.x11.window);
    window->die();
    orvel::Window::mainThreadPeriodical();
}

} // namespace
