#include "app/control/ViewTreeQuery.h"

#include "platform/linux/Window.h"
#include "platform/linux/control/ControlCommands.h"
#include "platform/linux/control/ControlWindows.h"
#include "ui/Control.h"
#include "ui/RWLockGuards.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// Under the structure lock.
nlohmann::json treeOf(View& view, int depth)
{
    nlohmann::json node { { "type", view.typeAsString().asCString() }, { "id", view.stringID().asCString() },
        { "frame", ControlWindows::rectangle(view.absRect()) }, { "visible", view.isVisible() } };
    if (auto* control = dynamic_cast<Control*>(&view))
        node["caption"] = control->caption().asCString();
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
