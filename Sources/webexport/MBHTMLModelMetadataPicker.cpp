/*
 * Carries the choice of metadata fields between the edited model and the two lists on screen.
 * buildLists reads the ids stored under the key and passes them with the current catalogue to
 * fillLists; store goes the other way, then calls buildLists so that the lists again match the
 * model. addAll, removeAll and writeBack differ just in the ids they give to store.
 */
#include "webexport/MBHTMLModelMetadataPicker.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "ui/FrameFlags.h"
#include "ui/View.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/MBHTMLModelEditController.h"

namespace orvel {

namespace {

Rectangle fillingFrame(View* host)
{
    // The lock covers the reading of the frame. A host from (10, 20) to (210, 120) gives { 0, 0,
    // 200, 100 }, in the host's own coordinates.
    ReadLockHold hold(host->viewLock());
    Rectangle frame = host->frame();
    return { 0, 0, frame.right - frame.left, frame.bottom - frame.top };
}

} // namespace

MBHTMLModelMetadataPicker::MBHTMLModelMetadataPicker(
    MBHTMLModelEditController* editor, const String& key, View* availableHost, View* chosenHost)
    : m_editor(editor)
    , m_key(key)
{
    createListViews(availableHost, fillingFrame(availableHost), chosenHost, fillingFrame(chosenHost),
        FrameRightFollowsWidth | FrameBottomFollowsHeight);
    buildLists();
}

void MBHTMLModelMetadataPicker::buildLists()
{
    MBHTMLModel* model = m_editor->editedModel();
    if (!model)
        return;
    std::vector<int> chosen;
    if (Object* stored = model->object(m_key)) {
        // A stored value that is not a List counts as nothing chosen, and entries that are not
        // Integers are skipped; the order of the rest is kept.
        if (auto* ids = dynamic_cast<List*>(stored)) {
            for (int i = 0; i < ids->length(); ++i)
                if (auto* id = dynamic_cast<Integer*>(ids->objectAtPosNoRetain(i)))
                    chosen.push_back(int(id->value()));
        }
        stored->release();
    }
    GetCurrentLibraryAutoRelease current;
    fillLists(current.library, chosen);
}

MediaBrowserLibrary* MBHTMLModelMetadataPicker::retainFieldCatalogue()
{
    GetCurrentLibraryAutoRelease current;
    // This reference is the caller's to release, as addAll does once store has returned; the
    // result is null when no catalogue is current.
    if (current.library)
        current.library->retain();
    return current.library;
}

void MBHTMLModelMetadataPicker::store(const std::vector<int>& ids)
{
    MBHTMLModel* model = m_editor->editedModel();
    if (!model)
        return;
    auto* list = new List;
    for (int id : ids)
        list->add(new Integer(id));
    // Replaced whole: an export reading the old list keeps it intact.
    model->setObject(m_key, list);
    MBHTMLModel::dirty = true;
    buildLists();
}

void MBHTMLModelMetadataPicker::addAll()
{
    MediaBrowserLibrary* catalogue = retainFieldCatalogue();
    store(catalogueFields(catalogue));
    if (catalogue)
        catalogue->release();
}

void MBHTMLModelMetadataPicker::removeAll() { store({}); }

void MBHTMLModelMetadataPicker::writeBack()
{
    dataLock.lock();
    // The ids are copied out under dataLock, which is given back before store refills both lists.
    std::vector<int> ids = fieldIDsOf(chosenFields);
    dataLock.unlock();
    store(ids);
}

} // namespace orvel
