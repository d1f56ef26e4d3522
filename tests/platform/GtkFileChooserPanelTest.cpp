#include "platform/linux/GtkFileChooserPanel.h"
#include "platform/linux/GtkHost.h"
#include "platform/TemporaryFolder.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Plays the person at the chooser: once the dialog is up inside its modal loop, acts on it.
class ChooserHand {
public:
    explicit ChooserHand(std::function<void(GtkDialog*)> act)
        : m_act(std::move(act))
    {
        g_idle_add(&ChooserHand::tryToAct, this);
    }

    std::string title;

private:
    static gboolean tryToAct(gpointer data)
    {
        auto* hand = static_cast<ChooserHand*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkDialog* chooser = nullptr;
        for (GList* entry = windows; entry; entry = entry->next) {
            if (GTK_IS_FILE_CHOOSER_DIALOG(entry->data) && gtk_widget_get_visible(GTK_WIDGET(entry->data)))
                chooser = GTK_DIALOG(entry->data);
        }
        g_list_free(windows);
        if (!chooser)
            return G_SOURCE_CONTINUE;
        hand->title = gtk_window_get_title(GTK_WINDOW(chooser));
        hand->m_act(chooser);
        return G_SOURCE_REMOVE;
    }

    std::function<void(GtkDialog*)> m_act;
};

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
    ChooserHand hand([&folder](GtkDialog* dialog) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.path().c_str());
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "catalogue");
        gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    });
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

} // namespace
