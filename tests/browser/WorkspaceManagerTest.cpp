/*
 * Takes the workspace list through quits and starts inside a temporary home and checks what comes
 * back from the preference file. add() puts workspaces straight into the manager's static list,
 * restart() sends them through the file, and startWithStored() puts a raw value there in their
 * place; names() and storedXML() read the outcome. The list and the current index are static and
 * outlive a test, so TearDown() empties the list. Preferences starts before the manager and stops
 * after it, because the manager's list is stored through it.
 */
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "browser/Workspace.h"
#include "browser/WorkspaceFixture.h"
#include "browser/WorkspaceManager.h"
#include "platform/linux/ApplicationNames.h"

#include <cstdlib>
#include <filesystem>

using namespace orvel;
using orvel::test::layoutOf;
using orvel::test::splitNode;
using orvel::test::tabNode;
using orvel::test::xmlOf;

namespace {

class WorkspaceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables are set before Preferences::init(), so a path derived from them falls
        // inside the temporary folder.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        WorkspaceManager::init();
    }
    void TearDown() override
    {
        dropList();
        Preferences::cleanup();
    }

    // A quit and a start: the list goes to the preference file and comes back from it.
    void restart()
    {
        // The manager's cleanup comes first, while Preferences can still take the list. The index
        // is set to 0 in between, so that a value such as 7 seen after the start must have come
        // from the file and not from the static left in memory.
        WorkspaceManager::cleanup();
        Preferences::cleanup();
        WorkspaceManager::itsCurrentWorkspace = 0;
        Preferences::init();
        WorkspaceManager::init();
    }
    static void dropList()
    {
        std::lock_guard<Lock> hold(WorkspaceManager::lock);
        for (Workspace* workspace : WorkspaceManager::allWorkspaces)
            workspace->release();
        WorkspaceManager::allWorkspaces.clear();
    }
    static void add(const char* name, Dictionary* layout)
    {
        auto* workspace = new Workspace;
        workspace->setName(name);
        workspace->setLayout(layout);
        // New objects start with a count of 0; this is the list's own reference, the one
        // dropList() gives back.
        workspace->retain();
        std::lock_guard<Lock> hold(WorkspaceManager::lock);
        WorkspaceManager::allWorkspaces.push_back(workspace);
    }
    static std::vector<std::string> names()
    {
        std::vector<std::string> out;
        std::lock_guard<Lock> hold(WorkspaceManager::lock);
        for (Workspace* workspace : WorkspaceManager::allWorkspaces)
            out.push_back(workspace->name().asCString());
        return out;
    }
    static std::string storedXML(const char* key)
    {
        // Preferences::object() hands over a reference, released only after the text is made,
        // since that release may free the object.
        Object* stored = Preferences::object(key);
        if (!stored)
            return std::string();
        std::string text = xmlOf(stored);
        stored->release();
        return text;
    }
    // Stores a value under "WORKSPACES" as an earlier run would have, and starts again.
    void startWithStored(Object* value)
    {
        // The old list must go first, or workspaces of an earlier case would still be in memory at
        // the start. The value then passes through Preferences::cleanup() and init(), so the
        // manager reads what came back from storage.
        dropList();
        Preferences::setObject(WorkspaceManager::listKey, value);
        Preferences::cleanup();
        Preferences::init();
        WorkspaceManager::init();
    }

    TemporaryFolder home;
};

TEST_F(WorkspaceManagerTest, FirstStartLoadsNothing)
{
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 0);
    EXPECT_EQ(WorkspaceManager::currentWorkspace(), nullptr);
    EXPECT_EQ(WorkspaceManager::currentWorkspaceToString(), String());
    // The factory is registered before the program's entry.
    Object* made = Object::newByType(String("workspace"));
    ASSERT_NE(dynamic_cast<Workspace*>(made), nullptr);
    EXPECT_EQ(made->asString(), String());
    EXPECT_EQ(made->typeAsID(), 0x57525350u);
    deleteObject(made);
}

TEST_F(WorkspaceManagerTest, TheListAndTheCurrentIndexSurviveARestart)
{
    Dictionary* standard = layoutOf({ splitNode(1, 0.25, { tabNode({ 5, 7 }, 1), tabNode({ 4 }, 0) }) });
    Dictionary* player = layoutOf({ tabNode({ 0 }, 0) });
    // The texts are taken now because the restart lets go of the workspaces, after which these
    // layout pointers may be dead.
    std::string standardXML = xmlOf(standard);
    std::string playerXML = xmlOf(player);
    add("Standard", standard);
    add("No layout", nullptr);
    add("Player", player);
    WorkspaceManager::itsCurrentWorkspace = 7;

    restart();
    EXPECT_TRUE(std::filesystem::exists(Preferences::filePath().asCString()));
    ASSERT_EQ(names(), (std::vector<std::string> { "Standard", "No layout", "Player" }));
    EXPECT_EQ(xmlOf(WorkspaceManager::allWorkspaces[0]->layout()), standardXML);
    EXPECT_EQ(WorkspaceManager::allWorkspaces[1]->layout(), nullptr);
    // 7 stays as stored and picks the last workspace; -1 the first.
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 7);
    EXPECT_EQ(WorkspaceManager::currentWorkspace(), WorkspaceManager::allWorkspaces[2]);
    EXPECT_EQ(xmlOf(WorkspaceManager::currentWorkspace()->layout()), playerXML);
    WorkspaceManager::itsCurrentWorkspace = -1;
    EXPECT_EQ(WorkspaceManager::currentWorkspace(), WorkspaceManager::allWorkspaces[0]);

    // Quitting with an empty list writes neither key: both keep what was stored.
    dropList();
    // The index in memory is -1 at this quit, so the 7 that comes back shows that -1 was not
    // stored.
    restart();
    EXPECT_EQ(names(), (std::vector<std::string> { "Standard", "No layout", "Player" }));
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 7);
}

TEST_F(WorkspaceManagerTest, TheCurrentLayoutAsTextReadsBackEqual)
{
    Dictionary* layout = layoutOf({ splitNode(0, 0.5, { tabNode({ 3, 6 }, 1), tabNode({ 2 }, 0) }) });
    add("Metadata", layout);
    String text = WorkspaceManager::currentWorkspaceToString();
    EXPECT_NE(text.asCString().find("OrvelStruct"), std::string::npos);

    Workspace copy;
    copy.createDataFromXML(text);
    ASSERT_NE(copy.layout(), nullptr);
    EXPECT_EQ(xmlOf(copy.layout()), xmlOf(layout));
    // The first read left a layout in copy, so null here means that text which does not parse
    // clears the old layout.
    copy.createDataFromXML("<?xml version=\"1.0\"?><nothing");
    EXPECT_EQ(copy.layout(), nullptr);
}

TEST_F(WorkspaceManagerTest, EntriesWithoutANameLoadWithAnEmptyName)
{
    auto* list = new List;
    auto* entry = new Dictionary;
    entry->setObject("STRUCT", layoutOf({ tabNode({ 0 }, 0) }));
    list->add(entry);
    testing::internal::CaptureStderr();
    startWithStored(list);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(names(), std::vector<std::string> { "" });
    EXPECT_NE(WorkspaceManager::allWorkspaces[0]->layout(), nullptr);
    EXPECT_FALSE(Preferences::valueExists(WorkspaceManager::damagedListKey));
}

// A stored list that cannot be read whole is kept for the user before the list written at
// quit replaces it, and the damage is told.
TEST_F(WorkspaceManagerTest, ADamagedStoredListIsKeptAndReported)
{
    auto* notAList = new Integer(12);
    // Three entries, of which one is usable: a number is no workspace, and "Bad" has text where
    // its layout dictionary belongs, so it is left out even though its name can be read.
    auto* partlyDamaged = new List;
    partlyDamaged->add(new Integer(3));
    auto* badLayout = new Dictionary;
    badLayout->setObject("NAME", new String("Bad"));
    badLayout->setObject("STRUCT", new String("SPLITVIEWS"));
    partlyDamaged->add(badLayout);
    auto* good = new Dictionary;
    good->setObject("NAME", new String("Good"));
    good->setObject("STRUCT", layoutOf({ tabNode({ 4 }, 0) }));
    partlyDamaged->add(good);

    struct Case {
        const char* name;
        Object* stored;
        std::vector<std::string> loaded;
        const char* keptUnder;
    };
    // The order counts: the first case leaves WORKSPACES_DAMAGED taken, so the second has to be
    // kept under WORKSPACES_DAMAGED_2.
    const Case cases[] = {
        { "not a list", notAList, {}, "WORKSPACES_DAMAGED" },
        { "entries that are no workspaces", partlyDamaged, { "Good" }, "WORKSPACES_DAMAGED_2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the value is handed to Preferences, which may free it at its cleanup.
        std::string original = xmlOf(c.stored);
        testing::internal::CaptureStderr();
        startWithStored(c.stored);
        std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("damaged"), std::string::npos);
        EXPECT_NE(told.find(c.keptUnder), std::string::npos);
        EXPECT_EQ(names(), c.loaded);

        // The quit writes the list in use; the damaged one stays beside it.
        add("Standard", layoutOf({ tabNode({ 0 }, 0) }));
        restart();
        EXPECT_EQ(names().back(), "Standard");
        EXPECT_EQ(storedXML(c.keptUnder), original);
    }
    // Had the second case overwritten the first key, both would hold the same text.
    EXPECT_EQ(storedXML("WORKSPACES_DAMAGED") == storedXML("WORKSPACES_DAMAGED_2"), false);
}

} // namespace
