#include "e2e/support/PanelFit.h"

#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace e2e {

namespace {

double left(const json& frame) { return frame["x"].get<double>(); }
double top(const json& frame) { return frame["y"].get<double>(); }
double right(const json& frame) { return left(frame) + frame["width"].get<double>(); }
double bottom(const json& frame) { return top(frame) + frame["height"].get<double>(); }

// Frames are floats: half a pixel is no overflow.
constexpr double slack = 0.5;

bool inside(const json& inner, const json& outer)
{
    return left(inner) >= left(outer) - slack && top(inner) >= top(outer) - slack && right(inner) <= right(outer) + slack
        && bottom(inner) <= bottom(outer) + slack;
}

std::string describe(const json& frame)
{
    return "(" + std::to_string(int(left(frame))) + ", " + std::to_string(int(top(frame))) + ", "
        + std::to_string(int(right(frame))) + ", " + std::to_string(int(bottom(frame))) + ")";
}

void forEachCaption(const json& view, const std::function<void(const json&)>& visit)
{
    if (view.contains("textSize"))
        visit(view);
    for (const json& child : view.value("children", json::array()))
        forEachCaption(child, visit);
}

// Into the panel's own tree, not into a copy.
const json* contentOf(const json& panel)
{
    if (!panel.contains("children"))
        return nullptr;
    for (const json& child : panel["children"]) {
        if (child["id"] == "__FloatingView_ContentView")
            return &child;
    }
    return nullptr;
}

} // namespace

std::vector<std::string> PanelFit::problems(const json& panel, const json& rootFrame)
{
    std::vector<std::string> found;
    std::string name = panel.value("caption", std::string());
    if (!inside(panel["frame"], rootFrame))
        found.push_back("the panel \"" + name + "\" " + describe(panel["frame"]) + " is not inside the window "
            + describe(rootFrame));
    const json* content = contentOf(panel);
    if (!content)
        return found;
    forEachCaption(*content, [&](const json& caption) {
        std::string text = caption.value("caption", std::string());
        if (text.empty() || !caption["visible"])
            return;
        const json& frame = caption["frame"];
        if (!inside(frame, (*content)["frame"]))
            found.push_back("\"" + text + "\" " + describe(frame) + " runs out of the panel's content "
                + describe((*content)["frame"]));
        const json& size = caption["textSize"];
        if (size["width"].get<double>() > frame["width"].get<double>() + slack
            || size["height"].get<double>() > frame["height"].get<double>() + slack)
            found.push_back("\"" + text + "\" needs " + std::to_string(int(size["width"].get<double>())) + " x "
                + std::to_string(int(size["height"].get<double>())) + " but has " + describe(frame));
    });
    return found;
}

std::vector<std::string> PanelFit::captions(const json& panel)
{
    std::vector<std::string> texts;
    if (const json* content = contentOf(panel))
        forEachCaption(*content, [&](const json& caption) { texts.push_back(caption.value("caption", std::string())); });
    return texts;
}

void PanelFit::shoot(const json& windowFrame, const json& frame, const std::string& name)
{
    const char* folder = getenv("QUILLFRAME_E2E_SHOTS");
    if (!folder || !*folder)
        return;
    std::filesystem::create_directories(folder);
    int x = int(left(windowFrame) + left(frame));
    int y = int(top(windowFrame) + top(frame));
    std::string crop = std::to_string(frame["width"].get<int>()) + "x" + std::to_string(frame["height"].get<int>()) + "+"
        + std::to_string(x) + "+" + std::to_string(y);
    std::string target = (std::filesystem::path(folder) / (name + ".png")).string();
    runFixtureTool({ "import", "-display", VirtualDisplay::shared().name(), "-window", "root", "-crop", crop,
        "+repage", target });
}

} // namespace e2e
