/*
 * Answers the "lists" command in two phases. collect walks the window's view tree under the
 * structure lock and retains the visible column lists it meets; describe then reads each list
 * without that lock, and the command releases it. describeObject chooses the fields of a row by
 * the dynamic type of its object.
 */
#include "app/control/ColumnListQuery.h"

#include "app/AppCell.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Window.h"
#include "platform/linux/control/ControlCommands.h"
#include "platform/linux/control/ControlWindows.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"
#include "webexport/MBHTMLModel.h"

namespace orvel {

namespace {

// The casts are tried in order and the first that fits decides the fields. A null object fails
// them all, as does a type not tested here, and both end as a null name, so the row still has an
// entry.
nlohmann::json describeObject(Object* object)
{
    if (auto* file = dynamic_cast<MediaBrowserFile*>(object))
        return { { "name", file->displayName().asCString() }, { "rate", file->rate }, { "path", file->url().asCString() },
            { "kind", file->mediaType }, { "size", file->fileSize }, { "width", file->width },
            { "height", file->height } };
    if (auto* group = dynamic_cast<MediaBrowserGroup*>(object))
        return { { "name", group->name.asCString() } };
    if (auto* catalogue = dynamic_cast<MediaBrowserLibrary*>(object))
        return { { "name", catalogue->name().asCString() } };
    if (auto* entry = dynamic_cast<MBThesaurusEntry*>(object))
        return { { "name", entry->word().asCString() } };
    // The rows of lists of texts, such as a report's files.
    if (auto* text = dynamic_cast<String*>(object))
        return { { "name", text->asCString() } };
    if (auto* model = dynamic_cast<MBHTMLModel*>(object))
        return { { "name", model->asString().asCString() } };
    return { { "name", nullptr } };
}

nlohmann::json describe(ColumnListView& list)
{
    // Also the offset that turns the cell rectangles below from list to window coordinates.
    Rectangle frame = list.absRect();
    std::set<int> selected;
    list.getMultiSelection(selected);
    nlohmann::json objects = nlohmann::json::array();
    int count = list.nObjects();
    // An entry is added for every index, even one without an object, so the numbers in "selected"
    // can be used as positions in "objects".
    for (int index = 0; index < count; ++index) {
        Object* object = list.object(index);
        nlohmann::json shown = describeObject(object);
        // An application's row shows its own name, not the file's.
        if (object && dynamic_cast<AppCell*>(list.defaultCell))
            shown["shownName"] = AppCell::applicationName(object->asString()).asCString();
        // object(index) gives a reference that has to be given back, and only after describeObject
        // and asString have used it.
        if (object)
            object->release();
        // With a list frame starting at left 200, top 50, a cell at left 10, top 30 is reported at
        // left 210, top 80.
        Rectangle cell = list.indexToCellRect(index);
        cell.left += frame.left;
        cell.right += frame.left;
        cell.top += frame.top;
        cell.bottom += frame.top;
        shown["cell"] = ControlWindows::rectangle(cell);
        objects.push_back(shown);
    }
    return { { "frame", ControlWindows::rectangle(frame) }, { "selected", selected }, { "objects", objects } };
}

void collect(View& view, std::vector<ColumnListView*>& lists)
{
    // A hidden view ends the walk for its whole branch, so a list that is itself visible inside a
    // hidden parent is left out.
    if (!view.isVisible())
        return;
    if (auto* list = dynamic_cast<ColumnListView*>(&view)) {
        // Keeps the list alive between the end of the structure lock and its description; the
        // command's loop releases it.
        list->retain();
        lists.push_back(list);
    }
    // The walk goes on below a list too, so a list nested in another follows it in the answer.
    for (View* sub : view.subViews())
        collect(*sub, lists);
}

} // namespace

void ColumnListQuery::add()
{
    ControlCommands::add("lists", [](const nlohmann::json& request) {
        Window& window = ControlWindows::windowOf(request);
        std::vector<ColumnListView*> lists;
        {
            ReadLockHold hold(View::structLock());
            if (RootView* root = window.rootView())
                collect(*root, lists);
        }
        // Described without the structure lock: a list takes its source's lock.
        nlohmann::json all = nlohmann::json::array();
        for (ColumnListView* list : lists) {
            all.push_back(describe(*list));
            list->release();
        }
        return all;
    });
}

} // namespace orvel
