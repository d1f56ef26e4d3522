// The gallery model editor as a user reaches it: HTML Export... in the File menu, New Model,
// then its pages walked with Next and Previous, a colour picker opened, and Close.

#include "e2e/support/MainWindow.h"
#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// The views the test accepts that show: visible themselves and inside visible views.
void collectShown(const json& view, const std::function<bool(const json&)>& accepts, std::vector<json>& found)
{
    if (!view["visible"])
        return;
    if (accepts(view))
        found.push_back(view);
    for (const json& child : view.value("children", json::array()))
        collectShown(child, accepts, found);
}

std::vector<json> shownViews(MainWindow& window, const std::function<bool(const json&)>& accepts)
{
    std::vector<json> found;
    json tree = window.views();
    if (tree.is_array()) {
        for (const json& top : tree)
            collectShown(top, accepts, found);
    } else {
        collectShown(tree, accepts, found);
    }
    return found;
}

// The first view the test accepts, once the window shows one.
json waitForView(ProgramUnderTest& program, MainWindow& window, const std::function<bool(const json&)>& accepts,
    const std::string& what)
{
    json found;
    program.waitUntil(
        [&] {
            auto views = shownViews(window, accepts);
            if (!views.empty())
                found = views[0];
            return !views.empty();
        },
        what);
    return found;
}

json viewWithID(ProgramUnderTest& program, MainWindow& window, const std::string& id)
{
    return waitForView(program, window, [&](const json& view) { return view["id"] == id; }, "the view \"" + id + "\"");
}

bool shows(MainWindow& window, const std::string& id)
{
    return !shownViews(window, [&](const json& view) { return view["id"] == id; }).empty();
}

} // namespace

TEST(GalleryEditor, TheExportCommandOpensTheEditorAndItsPagesAreWalked)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    window.waitUntilDrawn();

    window.chooseMenuItem("File", "HTML Export...");
    json newModel = waitForView(
        program, window, [](const json& view) { return view.value("caption", "") == "New Model..."; }, "New Model...");
    window.click(newModel["frame"]);
    viewWithID(program, window, "modelName");
    EXPECT_TRUE(shows(window, "pickLogoImage"));

    // One page after another: a control of each page shows, those of the page before do not.
    const char* pages[] = { "pageBorderColor", "imageDestImageFormat", "metadataModeDisplay", "newLanguage",
        "shopPaypalCurrency" };
    std::string before = "modelName";
    for (const char* shown : pages) {
        window.click(viewWithID(program, window, "nextTab")["frame"]);
        viewWithID(program, window, shown);
        EXPECT_FALSE(shows(window, before)) << shown;
        before = shown;
    }
    EXPECT_TRUE(shows(window, "shopCreateFieldLocalDB"));
    window.click(viewWithID(program, window, "previousTab")["frame"]);
    viewWithID(program, window, "newLanguage");

    // Back on the Appearance tab, a colour swatch opens its panel.
    json appearance = waitForView(
        program, window, [](const json& view) { return view.value("caption", "") == "Appearance"; }, "the Appearance tab");
    window.click(appearance["frame"]);
    json swatch = viewWithID(program, window, "mainTextColor");
    window.click(swatch["frame"]);
    waitForView(
        program, window, [](const json& view) { return view["class"] == "ColorPickerView"; }, "the colour panel");
    window.click(swatch["frame"]);
    program.waitUntil(
        [&] {
            return shownViews(window, [](const json& view) { return view["class"] == "ColorPickerView"; }).empty();
        },
        "the colour panel to close");

    window.click(viewWithID(program, window, "close")["frame"]);
    program.waitUntil([&] { return !shows(window, "close"); }, "the editor to close");
}
