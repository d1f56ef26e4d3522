/*
 * Judges from the view tree alone whether the contents of a panel fit, and can crop a picture of a
 * panel out of the screen. The public checks walk the shown views and compare frames with the room
 * around them, with the size of their text and with their siblings' frames. They collect a
 * sentence for each problem and go on, so an empty result means that none was found. Frames of one
 * window share its coordinates; only the screenshot converts them to the screen's.
 */
#include "e2e/support/PanelFit.h"

#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace e2e {

namespace {

double left(const json& frame) { return frame["x"].get<double>(); }
double top(const json& frame) { return frame["y"].get<double>(); }
// Frames hold a corner and a size with y growing downwards, so the far edges have to be added up.
double right(const json& frame) { return left(frame) + frame["width"].get<double>(); }
double bottom(const json& frame) { return top(frame) + frame["height"].get<double>(); }

// Frames are floats: half a pixel is no overflow.
constexpr double slack = 0.5;

// Each edge may stick out by the slack: against an outer right edge of 300, one at 300.4 is inside
// and one at 300.6 is not.
bool inside(const json& inner, const json& outer)
{
    return left(inner) >= left(outer) - slack && top(inner) >= top(outer) - slack && right(inner) <= right(outer) + slack
        && bottom(inner) <= bottom(outer) + slack;
}

// Gives the four edges, not the size: a frame at 10, 20 that is 100 wide and 30 high reads (10,
// 20, 110, 50).
std::string describe(const json& frame)
{
    return "(" + std::to_string(int(left(frame))) + ", " + std::to_string(int(top(frame))) + ", "
        + std::to_string(int(right(frame))) + ", " + std::to_string(int(bottom(frame))) + ")";
}

void forEachCaption(const json& view, const std::function<void(const json&)>& visit)
{
    // The key "textSize" is what marks a view as a caption here. Visibility is not looked at.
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
    // Indexing gives a reference into the panel, where value() would give a copy. The pointer
    // returned is good only as long as the caller's panel is.
    for (const json& child : panel["children"]) {
        if (child["id"] == "__FloatingView_ContentView")
            return &child;
    }
    return nullptr;
}

// A caption the query could not read comes as null.
std::string captionOf(const json& view)
{
    auto found = view.find("caption");
    return found != view.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void forEachShown(const json& view, const std::function<void(const json&)>& visit)
{
    if (!view.value("visible", true))
        return;
    visit(view);
    // value() gives a copy of the children that lives as long as this loop, so a visitor must not
    // keep a reference to the view it is given.
    for (const json& child : view.value("children", json::array()))
        forEachShown(child, visit);
}

// As forEachShown, also giving the scroll view a view lies in, or null.
void forEachShownIn(const json& view, const json* scroller, const std::function<void(const json&, const json*)>& visit)
{
    if (!view.value("visible", true))
        return;
    visit(view, scroller);
    // A scroll view is itself visited with the one around it; only the views below it get it as
    // their scroller, and the innermost one wins.
    const json* inner = view.value("class", std::string()) == "ScrollView" ? &view : scroller;
    for (const json& child : view.value("children", json::array()))
        forEachShownIn(child, inner, visit);
}

// The part of a control that shows: a caption's text, a check box's box and caption, the frame
// of anything else; null for what is no control of its own (tabs overlap by design).
json shownPart(const json& view)
{
    std::string id = view.value("id", std::string());
    if (!view.value("visible", true) || id.starts_with("__TabView_") || id.starts_with("__FloatingView_"))
        return json();
    // A copy, so narrowing the part leaves the tree as it was.
    json part = view["frame"];
    if (view.contains("textSize")) {
        if (captionOf(view).empty())
            return json();
        // A caption 200 wide with 80 of text counts as 80, so a neighbour over its blank end is no
        // overlap. Text of 250 still counts as 200, the width of its frame.
        part["width"] = std::min(part["width"].get<double>(), view["textSize"]["width"].get<double>());
    } else if (view.contains("shownWidth")) {
        part["width"] = view["shownWidth"];
    } else if (!view.contains("caption") || view["class"] == "BoxView") {
        return json();
    }
    // Less than one pixel either way shows nothing and could not cover a neighbour.
    if (part["width"].get<double>() < 1 || part["height"].get<double>() < 1)
        return json();
    return part;
}

bool overlap(const json& a, const json& b)
{
    // The shared stretch must be over 1 both across and down. Spans 0 to 100 and 99 to 150 share
    // just 1 and pass; from 98 they share 2. For frames that lie apart the difference is negative.
    return std::min(right(a), right(b)) - std::max(left(a), left(b)) > 1
        && std::min(bottom(a), bottom(b)) - std::max(top(a), top(b)) > 1;
}

std::string named(const json& view)
{
    std::string caption = captionOf(view);
    return caption.empty() ? view["class"].get<std::string>() + " " + view.value("id", std::string()) : "\"" + caption + "\"";
}

} // namespace

std::vector<std::string> PanelFit::controlProblems(const json& tree, bool overlapsChecked)
{
    std::vector<std::string> found;
    forEachShown(tree, [&](const json& view) {
        std::string text = captionOf(view);
        // Covers the controls that report whole numbers for their text and its room, hence no
        // slack; captions, measured by "textSize", are handled next.
        if (!text.empty() && view.contains("textRoom") && view["textWidth"].get<int>() > view["textRoom"].get<int>())
            found.push_back("\"" + text + "\" needs " + std::to_string(view["textWidth"].get<int>()) + " but has "
                + std::to_string(view["textRoom"].get<int>()));
        if (!text.empty() && view.contains("textSize")
            && view["textSize"]["width"].get<double>() > view["frame"]["width"].get<double>() + slack)
            found.push_back("\"" + text + "\" needs " + std::to_string(int(view["textSize"]["width"].get<double>()))
                + " but has " + describe(view["frame"]));
        std::vector<std::pair<const json*, json>> parts;
        // Leaves only this visit; the walk still goes on to the view's children.
        if (!overlapsChecked || !view.contains("children"))
            return;
        // Indexed rather than read with value(), so the pointers kept in parts lead into the view
        // and outlast this loop.
        for (const json& child : view["children"]) {
            json part = shownPart(child);
            if (!part.is_null())
                parts.emplace_back(&child, part);
        }
        // Compares siblings only, as a child normally lies over its parent. Starting at i + 1
        // takes each pair once: three parts give three comparisons.
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                if (overlap(parts[i].second, parts[j].second))
                    found.push_back(named(*parts[i].first) + " " + describe(parts[i].second) + " lies over "
                        + named(*parts[j].first) + " " + describe(parts[j].second));
    });
    return found;
}

std::vector<std::string> PanelFit::problems(const json& panel, const json& rootFrame)
{
    std::vector<std::string> found;
    std::string name = panel.value("caption", std::string());
    // A panel outside the window does not end the check; its captions are still measured against
    // its content below.
    if (!inside(panel["frame"], rootFrame))
        found.push_back("the panel \"" + name + "\" " + describe(panel["frame"]) + " is not inside the window "
            + describe(rootFrame));
    const json* content = contentOf(panel);
    if (!content)
        return found;
    // A caption in a hidden subtree does not show: it needs no room. One in a scroll view
    // scrolls into sight: it stays within the scroll view's width.
    forEachShownIn(*content, nullptr, [&](const json& caption, const json* scroller) {
        std::string text = captionOf(caption);
        if (text.empty() || !caption.contains("textSize"))
            return;
        const json& frame = caption["frame"];
        if (scroller) {
            const json& room = (*scroller)["frame"];
            // Height is left out here: in a scroll view spanning 10 to 210, a caption from 20 to
            // 215 is reported, while one far below the visible part is not.
            if (left(frame) < left(room) - slack || right(frame) > right(room) + slack)
                found.push_back("\"" + text + "\" " + describe(frame) + " runs out of its scroll view " + describe(room));
        } else if (!inside(frame, (*content)["frame"])) {
            found.push_back("\"" + text + "\" " + describe(frame) + " runs out of the panel's content "
                + describe((*content)["frame"]));
        }
        const json& size = caption["textSize"];
        // Separate from the check of its place, so one caption can be reported twice: for where it
        // lies and for having too little room.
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
    // Takes captions in hidden branches too, unlike the checks above; a panel without a content
    // view gives an empty result.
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
    // The crop is cut from the whole screen, so the window's origin is added: a frame at 20, 30 of
    // size 300 by 200 in a window at 100, 50 gives "300x200+120+80".
    int x = int(left(windowFrame) + left(frame));
    int y = int(top(windowFrame) + top(frame));
    std::string crop = std::to_string(frame["width"].get<int>()) + "x" + std::to_string(frame["height"].get<int>()) + "+"
        + std::to_string(x) + "+" + std::to_string(y);
    std::string target = (std::filesystem::path(folder) / (name + ".png")).string();
    // "+repage" drops the offset that cropping leaves in the image, so the picture starts at its
    // own corner.
    runFixtureTool({ "import", "-display", VirtualDisplay::shared().name(), "-window", "root", "-crop", crop,
        "+repage", target });
}

} // namespace e2e
