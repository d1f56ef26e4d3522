// The Find and Metadata panes as a user works them: pop-ups chosen with the pointer, values
// typed, the grid, the condition line and the groups they give.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>

using namespace e2e;

namespace {

// The views of the tree shown on the screen: visible, and inside visible views only.
void collectShown(const json& view, const std::function<bool(const json&)>& accepts, std::vector<json>& found)
{
    // A hidden view ends the descent, since its children can still call themselves visible without
    // being on the screen. A view that does not say counts as hidden.
    if (!view.value("visible", false))
        return;
    if (accepts(view))
        found.push_back(view);
    for (const json& child : view.value("children", json::array()))
        collectShown(child, accepts, found);
}

// Gives copies, parents before their children, so the result stays valid when the tree passed in
// was a temporary, as it often is here.
std::vector<json> shownViews(const json& tree, const std::function<bool(const json&)>& accepts)
{
    std::vector<json> found;
    collectShown(tree, accepts, found);
    return found;
}

// The tab button of that title in the working area.
json tabButton(const json& views, const std::string& title)
{
    // The beginning of the id keeps out other views that carry the same words as the tab. Not
    // finding one throws, so the test stops with the tab's title instead of at a later read of a
    // missing frame.
    auto found = MainWindow::findViews(views, [&](const json& view) {
        return view["id"].get<std::string>().starts_with("__TabView_Button_") && view["caption"] == title;
    });
    if (found.empty())
        throw ProgramFailure("no tab " + title);
    return found[0];
}

// The working area's tab view that holds the tab of that title.
json tabViewHolding(const json& views, const std::string& title)
{
    // Only direct children are looked at, so a tab view that merely encloses the right one is not
    // taken for it.
    auto found = MainWindow::findViews(views, [&](const json& view) {
        if (view["class"] != "TabView")
            return false;
        for (const json& child : view.value("children", json::array()))
            if (child["id"].get<std::string>().starts_with("__TabView_Button_") && child["caption"] == title)
                return true;
        return false;
    });
    if (found.empty())
        throw ProgramFailure("no tab view with " + title);
    return found[0];
}

double centreY(const json& view) { return MainWindow::centreY(view["frame"]); }

// The title a pop-up's face shows: that of its item whose id is its value.
std::string faceOf(const json& popup)
{
    if (!popup.contains("value"))
        throw ProgramFailure("a pop-up without a value: " + popup.dump());
    // The value arrives as a floating number and the ids are whole: 3.0 selects the item with id
    // 3. An item without an id counts as 0, so untitled ones are passed over, or one of them could
    // answer for the value 0. With no match the face is empty.
    for (const json& item : popup["items"])
        if (item.value("id", 0) == int(popup["value"].get<double>()) && !item.value("title", std::string()).empty())
            return item["title"];
    return "";
}

class Panes : public ::testing::Test {
protected:
    // Makes the pictures without starting the program, so that a test can add files of its own to
    // the folder before the import.
    void SetUp() override
    {
        shots = home.path() / "Shots";
        std::filesystem::create_directories(shots);
        struct Picture {
            const char* name;
            const char* size;
            const char* colour;
        } pictures[] = { { "boat.png", "160x90", "red" }, { "ship.png", "64x48", "lime" },
            { "song.png", "40x30", "blue" } };
        for (const Picture& p : pictures)
            runFixtureTool({ "convert", "-size", p.size, std::string("xc:") + p.colour, (shots / p.name).string() });
    }

    void start()
    {
        // The same home is used each time, so a second call after a quit finds what the first run
        // saved. The order matters: the window needs a started program, and the panels need both.
        program.emplace(home);
        program->start();
        window.emplace(*program);
        window->waitForCurrentCatalogue();
        window->waitUntilDrawn();
        panels.emplace(*program, *window);
    }
    // A test that has put more files into the folder passes the new total, such as 4 with one
    // photo added to the three pictures.
    void dropShots(size_t count = 3)
    {
        panels->dropFolder(shots, 0);
        program->waitUntil([&] { return panels->gridNames().size() == count; }, "the pictures in the grid");
    }
    // Shows the panel of that tab, once its pop-up of that tag shows.
    void showTab(const std::string& title, int popupTag)
    {
        window->click(tabButton(window->views(), title)["frame"]);
        // Finding the tab view is no proof that the tab is in front, as it holds the tab's button
        // either way. A visible pop-up with the panel's own tag is the proof.
        program->waitUntil(
            [&] {
                return !shownViews(pane(title), [&](const json& view) {
                    return view["class"] == "PopupButton" && view["tag"] == popupTag;
                }).empty();
            },
            "the " + title + " panel");
    }
    // Reads the tree afresh and returns the whole tab view, with whatever its other tabs hold.
    // Callers narrow it down with the helpers below, which pass over hidden views.
    json pane(const std::string& title) { return tabViewHolding(window->views(), title); }
    std::vector<json> visible(const json& tree, const std::string& className)
    {
        return shownViews(tree, [&](const json& view) { return view["class"] == className; });
    }
    json tagged(const json& tree, const std::string& className, int tag)
    {
        // Class and tag are needed together: 1006 is a button in the Find panel and a pop-up in
        // the Metadata panel.
        auto found
            = shownViews(tree, [&](const json& view) { return view["class"] == className && view["tag"] == tag; });
        if (found.empty())
            throw ProgramFailure("no visible " + className + " tagged " + std::to_string(tag));
        return found[0];
    }
    // The control of that class and tag in the row labelled so.
    json inRow(const json& tree, const std::string& label, const std::string& className, int tag)
    {
        // Rows repeat the same tags, so a row is known by height: the control's centre must lie
        // less than 8 units from that of the label. With the label at 200, a control at 207
        // belongs to the row and one at 208 does not. If a label occurs more than once, the last
        // one counts.
        std::optional<double> y;
        for (const json& caption : visible(tree, "Caption"))
            if (caption["caption"] == label)
                y = centreY(caption);
        if (!y)
            throw ProgramFailure("no row " + label);
        for (const json& view : visible(tree, className))
            if (view["tag"] == tag && std::fabs(centreY(view) - *y) < 8)
                return view;
        throw ProgramFailure("no " + className + " in the row " + label);
    }
    // Opens the pop-up with the pointer and clicks the item of that title.
    void choose(const std::function<json()>& popup, const std::string& title)
    {
        // The pop-up is passed as a function because a view is only a reading of one moment: it
        // has to be found again to see it open and close.
        window->click(popup()["frame"]);
        json open;
        program->waitUntil(
            [&] {
                open = popup();
                return open["open"].get<bool>();
            },
            "the pop-up to open");
        // The item comes from the reading that showed the pop-up open, so its frame is its place
        // in the open list.
        window->click(MainWindow::itemNamed(open, title)["frame"]);
        program->waitUntil([&] { return !popup()["open"].get<bool>(); }, "the pop-up to close");
    }
    void type(const std::string& text)
    {
        // The text goes to the window, not to a given field, so the caller must have clicked the
        // field first.
        program->ask({ { "command", "type" }, { "window", window->index() }, { "text", text } });
    }
    std::vector<std::string> captionsIn(const json& tree)
    {
        std::vector<std::string> texts;
        for (const json& caption : visible(tree, "Caption"))
            texts.push_back(caption["caption"]);
        return texts;
    }

    // The order of these members is needed: they are destroyed from the last to the first, so the
    // panels go before the window, the window before the program, and the home they all work in
    // goes last.
    ProgramHome home;
    std::filesystem::path shots;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
};

bool holds(const std::vector<std::string>& texts, const std::string& text)
{
    // Compares whole texts: a longer caption that only contains the one asked for does not count.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string conditionLine(const std::vector<std::string>& texts)
{
    // Without such a line the result is empty, and a search in it for an operator fails as it
    // should.
    for (const std::string& text : texts)
        if (text.starts_with("Conditions: "))
            return text;
    return "";
}

std::string lowered(std::string s)
{
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can have for bytes outside ASCII.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Each operator of a text and of a number field, chosen with the pointer, is the one the pop-up
// shows, the one the condition line names and the one the grid applies; a smart group made from
// the form holds what the grid showed.
TEST_F(Panes, FindWithEachOperatorOfATextAndANumberFieldAndASmartGroupFromIt)
{
    start();
    dropShots();
    showTab("Find", 1008);
    // The expected names stand in the grid's order, since the lists are compared as they are. The
    // widths are 160 for boat, 64 for ship and 40 for song: the digit 4 is in 64 and 40 but not in
    // 160, and only 160 is above 100.
    struct Case {
        const char* field;
        const char* op;
        const char* value;
        std::vector<std::string> shown;
    } cases[] = {
        { "Name", "Contains", "o", { "boat", "song" } },
        { "Name", "Does not contain", "o", { "ship" } },
        { "Name", "Begins With", "sh", { "ship" } },
        { "Name", "Ends With", "ng", { "song" } },
        { "Name", "Is Equal To", "boat", { "boat" } },
        { "Width", "Contains", "4", { "ship", "song" } },
        { "Width", "Is Equal To", "64", { "ship" } },
        { "Width", "Is Bigger Than", "100", { "boat" } },
        { "Width", "Is Smaller Than", "100", { "ship", "song" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.op);
        json clear = tagged(pane("Find"), "Button", 1000);
        window->click(clear["frame"]);
        // The form is emptied between cases so that conditions do not add up. Waiting for all
        // three pictures also parts cases with the same result: "Does not contain o" and "Begins
        // With sh" both leave only ship.
        program->waitUntil(
            [&] { return panels->gridNames().size() == 3; }, "the whole catalogue again after Clear");
        auto popup = [&] { return inRow(pane("Find"), c.field, "PopupButton", 1003); };
        choose(popup, c.op);
        EXPECT_EQ(faceOf(popup()), c.op);
        window->click(inRow(pane("Find"), c.field, "TextField", 1004)["frame"]);
        type(c.value);
        // For the first case this is "name contains ", in lower case because the line's capitals
        // are not what is tested. The space at the end makes sure that the operator stops there.
        std::string expected = lowered(std::string(c.field) + " " + c.op + " ");
        program->waitUntil(
            [&] {
                // Both must hold in the same reading, so a grid already filtered beside a line
                // still naming the old operator is not accepted.
                return panels->gridNames() == c.shown
                    && lowered(conditionLine(captionsIn(pane("Find")))).find(expected) != std::string::npos;
            },
            "the grid and the condition line of the operator, among "
                + json(captionsIn(pane("Find"))).dump() + " and " + json(panels->gridNames()).dump());
    }

    // The last form as a smart group: it holds the two items the grid shows.
    window->click(tagged(pane("Find"), "Button", 1006)["frame"]);
    program->waitUntil(
        [&] {
            // The group is null until the program has made it, so that is asked before its items
            // are read. Two is the result of the last case, widths under 100: ship and song.
            json made = BrowserPanels::subgroupNamed(panels->groups(), "Untitled");
            return !made.is_null() && made["items"] == 2;
        },
        "a smart group of the two narrow pictures, among " + panels->groups().dump());
}

// A smart group's count follows its content as ratings change, and comes back with it after a
// restart.
TEST_F(Panes, ASmartGroupsCountFollowsItsContentAndComesBackAfterARestart)
{
    start();
    dropShots();
    showTab("Find", 1008);
    auto popup = [&] { return inRow(pane("Find"), "Rate", "PopupButton", 1003); };
    choose(popup, "Is Bigger Than");
    window->click(inRow(pane("Find"), "Rate", "TextField", 1004)["frame"]);
    type("2");
    program->waitUntil([&] { return panels->gridNames().empty(); }, "no picture rated above 2");
    window->click(tagged(pane("Find"), "Button", 1006)["frame"]);
    auto untitled = [&] { return BrowserPanels::subgroupNamed(panels->groups(), "Untitled"); };
    // The empty group has to be there before anything is rated, so that each later count can only
    // come from a rating.
    program->waitUntil([&] { return !untitled().is_null() && untitled()["items"] == 0; }, "an empty smart group");

    // Back to the pictures' group, which clears the form; one of them rated 3.
    panels->clickNamed("Shots");
    program->waitUntil([&] { return panels->gridNames().size() == 3; }, "the pictures again");
    window->click(panels->cellNamed("boat"));
    window->key("3");
    // The rating of 3 is above the limit of 2, so the count goes from 0 to 1 while the grid still
    // shows the pictures' own group. The second picture, rated 4, shows that the group keeps
    // following.
    program->waitUntil([&] { return untitled()["items"] == 1; }, "the smart group holding the rated picture");
    window->click(panels->cellNamed("ship"));
    window->key("4");
    program->waitUntil([&] { return untitled()["items"] == 2; }, "the smart group holding both rated pictures");

    // Work in the background has to end before the save, and the save before the quit, so that the
    // program leaves with everything stored and the restart reads a complete catalogue.
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the writes done");
    window->key("s", { "ctrl" });
    program->waitUntil([&] { return !panels->currentCatalogue()["dirty"].get<bool>(); }, "the catalogue saved");
    window->key("q", { "ctrl" });
    ASSERT_EQ(program->waitForExit(), 0);
    // The folder is not dropped again: the group, its count and the ratings can only come from
    // what was saved.
    start();
    // What the program shows when the wait ends: the groups and the pictures with their ratings.
    json shown;
    try {
        program->waitUntil(
            [&] {
                // Kept on each try, so that a failure can print the last state seen. A message
                // passed to the wait would be put together before the wait begins.
                shown = { { "groups", panels->groups() }, { "grid", panels->grid() } };
                json group = BrowserPanels::subgroupNamed(shown["groups"], "Untitled");
                return !group.is_null() && group["items"] == 2;
            },
            "the smart group's content after the restart");
    } catch (const std::exception& timedOut) {
        FAIL() << timedOut.what() << ", showing " << shown.dump();
    }
}

// Each built-in choice of the Metadata pane's pop-up shows its own group's fields, under a face
// that names it; a fresh home opens on every field.
TEST_F(Panes, EachBuiltInLayoutOfTheMetadataPaneShowsItsFields)
{
    std::string pier = (shots / "pier.jpg").string();
    runFixtureTool({ "convert", "-size", "120x80", "xc:orange", pier });
    // One value each for IPTC, EXIF and GPS, written before the start so that the import reads
    // them.
    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-IPTC:Headline=Sea", "-Make=Quillcam",
        "-GPSLatitude=48.85", "-GPSLatitudeRef=N", pier });
    start();
    dropShots(4);
    showTab("Metadata", 1006);
    window->click(panels->cellNamed("pier"));
    auto popup = [&] { return tagged(pane("Metadata"), "PopupButton", 1006); };
    EXPECT_EQ(faceOf(popup()), "All");
    // A field of each group that only it has.
    struct Mark {
        const char* layout;
        const char* caption;
    } marks[] = { { "File Info", "File Path" }, { "IPTC", "Caption Writer" }, { "DICOM", "Patient Name" },
        { "Dublin Core", "Contributor" }, { "Photoshop", "Writer/editor" } };
    for (const char* layout : { "User Metadata", "File Info", "IPTC", "EXIF", "DICOM", "Dublin Core", "Photoshop",
             "GPS", "All" }) {
        SCOPED_TRACE(layout);
        choose(popup, layout);
        EXPECT_EQ(faceOf(popup()), layout);
        std::vector<std::string> shown;
        program->waitUntil(
            [&] {
                shown = captionsIn(pane("Metadata"));
                for (const Mark& mark : marks) {
                    // The test works in both directions: under "IPTC", "Caption Writer" must show
                    // and "Patient Name" must not. Under "All" each of the five must show.
                    bool own = std::string(layout) == mark.layout || std::string(layout) == "All";
                    if (holds(shown, mark.caption) != own)
                        return false;
                }
                return true;
            },
            "the fields of the layout, among " + json(captionsIn(pane("Metadata"))).dump());
        std::vector<json> fields = visible(pane("Metadata"), "TextField");
        if (std::string(layout) == "User Metadata")
            EXPECT_TRUE(fields.empty()) << "no personal field on a fresh home";
        else
            EXPECT_FALSE(fields.empty());
    }
}

// On two selected files a value that only one holds shows as one of several; a value typed and
// entered with Return is taken as an edit, as the mark button takes it.
TEST_F(Panes, TheMetadataPaneMarksDifferingValuesAndTakesAValueTypedAndEntered)
{
    std::string pier = (shots / "pier.jpg").string();
    runFixtureTool({ "convert", "-size", "120x80", "xc:orange", pier });
    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-IPTC:Headline=Sea", pier });
    start();
    dropShots(4);
    showTab("Metadata", 1006);
    auto popup = [&] { return tagged(pane("Metadata"), "PopupButton", 1006); };
    choose(popup, "IPTC");
    auto field = [&](const char* label) { return inRow(pane("Metadata"), label, "TextField", 1007); };
    window->click(panels->cellNamed("pier"));
    program->waitUntil([&] { return field("Headline")["text"] == "Sea"; }, "the headline of the pier");
    panels->clickNamed("boat", { "ctrl" });
    // The picture of the boat has no headline at all, and that already counts as a difference: the
    // one value there is stays in the field, followed by the mark.
    program->waitUntil([&] { return field("Headline")["text"] == "Sea <Multiple Values>"; },
        "the headline as one of several, not " + field("Headline").dump());

    // A second click on boat within the double-click time would open it, and the notice that
    // no program opens it would hold the window's keys.
    program->waitForTicks(30);
    window->click(panels->cellNamed("boat"));
    // The Save button serves as the sign of an edit not yet entered: it shows while one is pending
    // and goes once it is taken.
    auto saveShown = [&] {
        for (const json& button : visible(pane("Metadata"), "Button"))
            if (button["caption"] == "Save")
                return true;
        return false;
    };
    window->click(field("Caption Writer")["frame"]);
    type("Ann");
    // Save has to be seen before Return is pressed. Otherwise the wait for it to vanish could pass
    // before the typed text was even noticed.
    program->waitUntil(saveShown, "Save offered for the typed value");
    window->key("Return");
    program->waitUntil([&] { return !saveShown(); }, "the value entered");
    EXPECT_EQ(field("Caption Writer")["text"], "Ann");
}


TEST_F(Panes, TwoFieldsEditedForTwoFilesReachBothFilesWhenSaved)
{
    std::vector<std::filesystem::path> photos { shots / "pier.jpg", shots / "quay.jpg" };
    for (const auto& photo : photos) {
        runFixtureTool({ "convert", "-size", "120x80", "xc:orange", photo.string() });
        // Keywords and headline are stored both as IPTC and as XMP, so that the save can be
        // checked in the two forms. By-line and label are never edited and must come through
        // unchanged.
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-codedcharacterset=utf8", "-IPTC:Keywords=Gärten",
            "-IPTC:Headline=Sea", "-IPTC:By-line=Anna", "-XMP-dc:Subject=Gärten", "-XMP-photoshop:Headline=Sea",
            "-XMP-xmp:Label=Red", photo.string() });
    }
    // The group in front of each name keeps IPTC:Headline and XMP-photoshop:Headline apart. Left
    // out are the System values, such as file dates, and a digest computed from the IPTC data,
    // which change with any save. Values are kept as JSON text, so strings carry their quotes and
    // lists their brackets.
    auto tagsOf = [](const std::filesystem::path& file) {
        json parsed = json::parse(fixtureToolOutput({ "exiftool", "-j", "-a", "-G1", file.string() }));
        std::map<std::string, std::string> tags;
        for (auto& [key, value] : parsed.at(0).items())
            if (key.rfind("System:", 0) != 0 && key != "File:CurrentIPTCDigest")
                tags[key] = value.dump();
        return tags;
    };
    // Read before the program starts, so that anything it changes on its own would show as a
    // difference.
    std::vector<std::map<std::string, std::string>> before { tagsOf(photos[0]), tagsOf(photos[1]) };
    start();
    dropShots(5);
    showTab("Metadata", 1006);
    auto popup = [&] { return tagged(pane("Metadata"), "PopupButton", 1006); };
    choose(popup, "IPTC");
    auto field = [&](const char* label) { return inRow(pane("Metadata"), label, "TextField", 1007); };
    window->click(panels->cellNamed("pier"));
    panels->clickNamed("quay", { "ctrl" });
    program->waitUntil([&] { return field("Headline")["text"] == "Sea"; }, "the headline both files hold");

    window->click(field("Headline")["frame"]);
    // Selects the old text so that the typing replaces it. The city is empty in both files and
    // needs no such step.
    window->key("a", { "ctrl" });
    type("Blühende Gärten");
    window->click(field("City")["frame"]);
    type("Köln");
    window->click(field("Keywords")["frame"]);
    window->key("a", { "ctrl" });
    // The semicolon parts two keywords: the files are expected to hold a list of "Gärten" and
    // "Straße", not one text.
    type("Gärten;Straße");
    json save;
    program->waitUntil(
        [&] {
            for (const json& button : visible(pane("Metadata"), "Button"))
                if (button["caption"] == "Save")
                    save = button;
            return !save.is_null();
        },
        "Save offered");
    window->click(save["frame"]);

    for (size_t index = 0; index < photos.size(); ++index) {
        const auto& photo = photos[index];
        // Neither file had a city, so its arrival tells that this file has been written; the other
        // tags are read only then. Each photo is awaited by itself, as the two need not be ready
        // together.
        program->waitUntil(
            [&] { return fixtureToolOutput({ "exiftool", "-s3", "-IPTC:City", photo.string() }) == "Köln\n"; },
            "the city in " + photo.filename().string());
        auto after = tagsOf(photo);
        EXPECT_EQ(after["IPTC:Headline"], "\"Blühende Gärten\"");
        EXPECT_EQ(after["XMP-photoshop:Headline"], "\"Blühende Gärten\"");
        EXPECT_EQ(after["XMP-photoshop:City"], "\"Köln\"");
        EXPECT_EQ(after["IPTC:Keywords"], R"(["Gärten","Straße"])");
        EXPECT_EQ(after["XMP-dc:Subject"], R"(["Gärten","Straße"])");
        for (const auto& [tag, value] : before[index]) {
            // These are the tags the edits touch, and those that depend on them, such as the
            // digest of the IPTC data or the File values.
            bool edited = tag.find("Headline") != std::string::npos || tag == "IPTC:Keywords" || tag == "XMP-dc:Subject"
                || tag == "IPTC:CodedCharacterSet" || tag == "Photoshop:IPTCDigest" || tag.rfind("File:", 0) == 0;
            if (!edited) {
                // Reading a tag that is gone gives an empty text, which differs from any JSON
                // value, so a lost tag fails here like a changed one.
                EXPECT_EQ(after[tag], value) << tag << " in " << photo.filename();
            }
        }
    }
}

} // namespace

// The Info pane summarises the catalogue while its tab is not shown; shown after an import, it
// holds the pictures the import brought in, and draws them on the screen.
TEST_F(Panes, TheInfoPaneRebuiltWhileHiddenShowsTheImportWhenShown)
{
    start();
    dropShots();
    window->click(tabButton(window->views(), "Info")["frame"]);
    json box;
    program->waitUntil(
        [&] {
            // The 3 stands for the three PNG files of the set-up; what follows the slash is left
            // open.
            for (const json& button : visible(pane("Info"), "Button"))
                if (button["caption"].get<std::string>().starts_with("PNG (3 / "))
                    box = button;
            return !box.is_null();
        },
        "the PNG files counted in the Info panel");
    window->waitUntilDrawn();
    // The view tree tells only that the box exists, so the screen itself is read at its place. A
    // box 120 wide and 16 high at 300, 200 gives the crop "120x16+300+200".
    json frame = box["frame"];
    std::string crop = std::to_string(frame["width"].get<int>()) + "x" + std::to_string(frame["height"].get<int>())
        + "+" + std::to_string(frame["x"].get<int>()) + "+" + std::to_string(frame["y"].get<int>());
    // A plain background has one colour; the check box and its text many.
    std::string colours = fixtureToolOutput({ "import", "-display", VirtualDisplay::shared().name(), "-window", "root",
        "-crop", crop, "+repage", "-format", "%k", "info:" });
    EXPECT_GT(std::stoi(colours), 4) << "the box at " << crop << " is not drawn";
}
