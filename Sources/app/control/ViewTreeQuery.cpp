#include "app/control/ViewTreeQuery.h"

#include "app/control/PullDownMenuRows.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Window.h"
#include "platform/linux/control/ControlCommands.h"
#include "platform/linux/control/ControlWindows.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/Control.h"
#include "ui/PathSelectorView.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"
#include "ui/ToggleRow.h"

#include <algorithm>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace orvel {

namespace {

// The C++ class, without the framework's namespace: "MenuBar", "TabView"...
std::string classOf(const View& view)
{
    const char* mangled = typeid(view).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    constexpr std::string_view prefix = "orvel::";
    return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

// The bar's objects by their text form, from the root down; "highlightLast" when the last one
// is drawn as the selection.
nlohmann::json pathOf(PathSelectorView& bar)
{
    nlohmann::json names = nlohmann::json::array();
    for (Object* object : bar.retainedPath()) {
        names.push_back(object ? object->asString().asCString() : "");
        if (object)
            object->release();
    }
    ReadLockHold hold(bar.pathLock());
    return { { "names", names }, { "highlightLast", bar.highlightLast } };
}

// Under the structure lock.
nlohmann::json treeOf(View& view, int depth)
{
    nlohmann::json node { { "class", classOf(view) }, { "type", view.typeAsString().asCString() },
        { "id", view.stringID().asCString() }, { "tag", view.tag() },
        { "frame", ControlWindows::rectangle(view.absRect()) }, { "visible", view.isVisible() } };
    if (auto* control = dynamic_cast<Control*>(&view)) {
        node["caption"] = control->caption().asCString();
        node["enabled"] = control->enabled.load();
        if (control->nStringValues() > 0)
            node["text"] = control->stringValue(0).asCString();
        // A slider's position, a pop-up's chosen item; whether a button is down.
        if (control->nDoubleValues() > 0)
            node["value"] = control->doubleValue(0);
        {
            ReadLockHold hold(control->controlLock());
            node["focusRing"] = control->focusLook;
        }
        if (auto* button = dynamic_cast<Button*>(control)) {
            node["down"] = button->isDown();
            // What the caption's text needs, and the room the drawing leaves it, to tell a cut caption.
            node["textWidth"] = button->captionTextWidth();
            node["textRoom"] = button->captionTextRoom();
            bool toggle = false;
            {
                ReadLockHold hold(button->controlLock());
                toggle = button->style == ButtonStyleCheckBox || button->style == ButtonStyleRadio;
            }
            float width = button->frame().right - button->frame().left;
            // A check box or radio draws only its box and caption, whatever its frame's width.
            node["shownWidth"] = toggle ? std::min(width, toggleFittingWidth(button)) : width;
        }
    } else if (auto* box = dynamic_cast<BoxView*>(&view)) {
        node["caption"] = box->caption().asCString();
    } else if (auto* label = dynamic_cast<Caption*>(&view)) {
        node["caption"] = label->caption().asCString();
        // What the text needs as it is drawn, to tell a cut text from one that fits.
        Rectangle text = label->shownTextBounds();
        node["textSize"] = { { "width", text.right - text.left }, { "height", text.bottom - text.top } };
    }
    if (RootView* root = view.rootView(); root && root->firstResponder() == &view)
        node["firstResponder"] = true;
    if (auto* bar = dynamic_cast<PathSelectorView*>(&view))
        node["path"] = pathOf(*bar);
    if (auto* menu = dynamic_cast<PullDownMenu*>(&view)) {
        node["open"] = menu->isDown();
        {
            ReadLockHold hold(menu->controlLock());
            node["contextual"] = menu->menuKind == PullDownMenuKindContextual;
        }
        node["items"] = PullDownMenuRows::describe(*menu, menu->items());
        // A pop-up's value is the id of the item its face shows.
        if (menu->nDoubleValues() > 0)
            node["value"] = menu->doubleValue(0);
    }
    // A root view with nothing left to draw is what the screen shows.
    if (auto* root = dynamic_cast<RootView*>(&view))
        node["needsRender"] = root->needsRender();
    if (depth != 0 && !view.subViews().empty()) {
        nlohmann::json children = nlohmann::json::array();
        for (View* sub : view.subViews())
            children.push_back(treeOf(*sub, depth - 1));
        node["children"] = children;
    }
    return node;
}

} // namespace

void ViewTreeQuery::add()
{
    ControlCommands::add("views", [](const nlohmann::json& request) -> nlohmann::json {
        Window& window = ControlWindows::windowOf(request);
        int depth = controlField<int>(request, "depth", -1);
        ReadLockHold hold(View::structLock());
        RootView* root = window.rootView();
        if (!root)
            return nullptr;
        View* top = root;
        if (request.contains("id")) {
            top = root->findSubViewWithStringIDRefNoLock(String(controlField<std::string>(request, "id").c_str()));
            if (!top)
                return nullptr;
        }
        return treeOf(*top, depth);
    });
}

} // namespace orvel
