/*
 * Runs the export dialog: a list of models, the choice of what to export, and the export itself.
 * The list view has no data of its own but asks this class, which answers from the shared
 * MBHTMLModel::models, so changes to that list have to be followed by a calibrate to show up. An
 * export takes two messages: the Export button checks the choices and opens a folder dialog, and
 * that dialog's answer later gathers the sources and starts the work. Model selection and options
 * are read afresh at that second step.
 */
#include "webexport/MBHTMLModelExportController.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Data.h"
#include "core/List.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlColumn.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "webexport/TranslatedText.h"
#include "ui/TextField.h"
#include "ui/ToggleRow.h"
#include "webexport/DialogWindow.h"
#include "webexport/GallerySources.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/MBHTMLModelEditController.h"

#include <atomic>
#include <set>
#include <string>

namespace orvel {

namespace {

constexpr float windowWidth = 512;
constexpr float windowHeight = 400;
// The slots are positions in the text table that tableText reads.
constexpr int untitledSlot = 407;
constexpr int okSlot = 410;
constexpr int selectDestinationSlot = 426;
constexpr int exportErrorTitleSlot = 576;
constexpr int noGroupSlot = 577;
constexpr int noClipSlot = 578;
const char* const sourceGroup = "_HTMLExport_Source";
const char* const mediaGroup = "_HTMLExport_MediaFiles";

// Buttons given the same group name exclude one another, so exactly one call per group should pass
// down as true to set the starting choice.
Button* radio(View* parent, Rectangle frame, const TranslatedText& text, const String& group, bool down,
    MessageHandler* handler)
{
    Button* button = Button::createButton(parent, frame, String(text.english), dialogFont(), ButtonStyleRadio, true, true,
        0, handler);
    setTranslatedCaption(button, text);
    button->setMutualExclusionGroup(group);
    if (down)
        button->setDown(true, false);
    return button;
}

// A copy of a model that shares nothing with it, through the serialised form.
MBHTMLModel* independentCopy(Object* model)
{
    // The model is written to a memory stream and read back, which yields new objects all the way
    // down instead of shared ones.
    auto* stream = new Data;
    stream->retain();
    stream->writeObject(model);
    // Writing leaves the position at the end of the data, so it has to go back to the start before
    // reading.
    stream->setPosition(0, StreamFromStart);
    Object* copy = stream->readObject();
    stream->release();
    // The keys are moved into a fresh MBHTMLModel, so the result has that class whatever
    // readObject returned. If nothing usable was read, the caller still gets a new model rather
    // than null.
    auto* made = new MBHTMLModel;
    if (auto* dictionary = dynamic_cast<Dictionary*>(copy))
        dictionary->copyKeysTo(made);
    if (copy)
        copy->release();
    return made;
}

} // namespace

MBHTMLModelExportController::MBHTMLModelExportController(GallerySources* sources)
    : m_sources(sources)
{
    build();
}

MBHTMLModelExportController::~MBHTMLModelExportController()
{
    // The editor may hold this dialog from an earlier showFor, so it has to let go of the pointer
    // before the object is gone.
    if (MBHTMLModelEditController* editor = MBHTMLModelEditController::existingController())
        editor->forgetExportDialog(this);
    removeFromAllBroadcasters();
    // Cut before the window is dropped, so that the list cannot ask a half-destroyed source for
    // rows.
    if (m_list)
        m_list->setColumnListSource(nullptr);
    dropDialogWindow(m_window);
}

void MBHTMLModelExportController::build()
{
    FloatingMessageView* window = makeDialogWindow({ 35, 30, 35 + windowWidth, 30 + windowHeight },
        { "Export HTML", "Exporter en HTML", "HTML exportieren" });
    m_window = window;
    View* content = window->contentView;
    // Radio groups are process-wide by name: each dialog (one per browser window) has its own.
    static std::atomic<int> dialogs { 0 };
    String suffix(std::to_string(++dialogs).c_str());
    // The counter is raised before use, so the first dialog's source group ends in 1 and the
    // second's in 2.
    String sources = String(String(sourceGroup), suffix);
    String media = String(String(mediaGroup), suffix);

    auto* place = new View;
    place->setFrame({ 0, 19, 464, 139 });
    place->link(content);
    m_list = ColumnListView::createColumnListView(place, this, 22, { 0, 0, 464, 120 },
        FrameRightFollowsWidth | FrameBottomFollowsHeight, false, false, nullptr);
    // Rows are dragged and accepted under the type ID of Dictionary, the same class that
    // renameObject casts a row to.
    ObjectTypeID modelType = Dictionary::classTypeAsID();
    m_list->setTableDropFlags(modelType, 32);
    m_list->setDropAcceptedTypes({ modelType });
    m_list->dragEnabled = true;
    m_list->moveOnDrag = true;
    m_list->calibrate();

    newModelButton = window->addButton(String("New Model..."), { 202, 143, 323, 163 }, this, 0, false, nullptr);
    setTranslatedCaption(newModelButton, { "New Model...", "Nouveau modèle...", "Neues Modell..." });
    editModelButton = window->addButton(String("Edit Model..."), { 337, 143, 456, 163 }, this, 0, false, nullptr);
    setTranslatedCaption(editModelButton, { "Edit Model...", "Modifier le modèle...", "Modell bearbeiten..." });
    // Each button as wide as its caption, New keeping its distance to Edit's left.
    float newRight = widenToCaptionKeepingRight(editModelButton) - 14;
    // With Edit's left still at 337 the right edge is 323, New's original place. If a longer
    // caption moves it to 320, New starts as 185 to 306 and is then widened leftwards from there.
    newModelButton->setFrame({ newRight - 121, 143, newRight, 163 });
    widenToCaptionKeepingRight(newModelButton);

    setTranslatedCaption(window->addCaption(String("Source:"), { 10, 172, 122, 185 }, nullptr),
        { "Source:", "Source :", "Quelle:" });
    exportSelectedGroup = radio(content, { 34, 194, 238, 214 },
        { "Export Selected Group", "Exporter le groupe choisi", "Gewählte Gruppe exportieren" }, sources, true, this);
    exportCompleteCatalog = radio(content, { 34, 217, 242, 237 },
        { "Export Complete Catalog", "Exporter tout le catalogue", "Ganzen Katalog exportieren" }, sources, false,
        this);
    exportSelectedClips = radio(content, { 34, 241, 266, 260 },
        { "Export Selected Clips", "Exporter les éléments choisis", "Gewählte Elemente exportieren" }, sources,
        false, this);
    setTranslatedCaption(window->addCaption(String("Options:"), { 253, 172, 370, 185 }, nullptr),
        { "Options:", "Options :", "Optionen:" });
    exportAll = radio(content, { 271, 194, 432, 214 }, { "Export All", "Tout exporter", "Alles exportieren" },
        media, true, this);
    dontExportMedia = radio(content, { 271, 217, 461, 237 },
        { "Do not export media files", "Ne pas exporter les médias", "Keine Mediendateien exportieren" }, media,
        false, this);
    // The dialog grows by what the widest option lacks inside the content.
    const float lacking = widenToggleToCaption(dontExportMedia) + 8 - (content->frame().right - content->frame().left);
    // The 8 is a margin right of the option. An option ending at 520 in a content 512 wide lacks
    // 16, and the window's right edge moves by that much; a negative result leaves the window as
    // it is.
    if (lacking > 0) {
        Rectangle grown = window->frame();
        grown.right += lacking;
        window->setFrame(grown);
    }

    setTranslatedCaption(window->addCaption(String("Gallery Name:"), { 60, 301, 213, 314 }, nullptr),
        { "Gallery Name:", "Nom de la galerie :", "Name der Galerie:" });
    galleryName = TextField::createTextField(content, { 223, 297, 323, 317 }, dialogFont(), TextFieldSkinStandard, 0, this);
    galleryName->setStringValue(tableText(untitledSlot), 0, false);
    exportButton = window->addButton(String("Export..."), { 338, 298, 438, 318 }, this, 0, true, nullptr);
    setTranslatedCaption(exportButton, { "Export...", "Exporter...", "Exportieren..." });
    // Comes last because it sets the state of the Edit and Export buttons, which have just been
    // made.
    updateUI();
}

// Only items this class answers are touched; they are enabled as soon as the model list exists,
// even if it is empty.
void MBHTMLModelExportController::updateMenuItem(MenuItem* item)
{
    if (item && answersMenuCommand(item->menuID))
        item->enabled = MBHTMLModel::models != nullptr;
}

bool MBHTMLModelExportController::handleMenuMessage(int menuID, RootView* root)
{
    if (!answersMenuCommand(menuID))
        return false;
    show(root);
    return true;
}

// The window is shown in the root before the list becomes first responder there. The refresh then
// picks up models that changed while the dialog was hidden.
void MBHTMLModelExportController::show(RootView* root)
{
    if (!m_window || !root)
        return;
    showDialogWindow(m_window, root, true);
    root->setFirstResponder(m_list);
    refresh();
}

void MBHTMLModelExportController::refresh()
{
    if (m_list)
        m_list->calibrate();
    updateUI();
}

// The list's rows live in the shared model list, so locking the source means locking that list.
// Each lock must be paired with unlock; both do nothing when there is no list.
void MBHTMLModelExportController::lock()
{
    if (MBHTMLModel::models)
        MBHTMLModel::models->lock();
}

void MBHTMLModelExportController::unlock()
{
    if (MBHTMLModel::models)
        MBHTMLModel::models->unlock();
}

int MBHTMLModelExportController::nObjects(ColumnListView*)
{
    return MBHTMLModel::models ? MBHTMLModel::models->length() : 0;
}

// Uses the retaining accessor, so the caller receives a reference it has to release.
Object* MBHTMLModelExportController::object(ColumnListView*, int index)
{
    return MBHTMLModel::models ? MBHTMLModel::models->objectAtPos(index) : nullptr;
}

// Replaces the whole model list by the given rows, as after a reorder or a duplication. An object
// that occurs more than once stays itself at its first place and becomes a separate copy at later
// ones: A, B, A is stored as A, B and a copy of A. Without that, editing one row would change the
// other as well.
void MBHTMLModelExportController::objectsReplacedBy(ColumnListView* list, const std::vector<Object*>& objects)
{
    List* models = MBHTMLModel::models;
    if (!models)
        return;
    // The rows are the list's own models: keep them alive while the list is emptied.
    for (Object* model : objects)
        model->retain();
    models->removeAll();
    std::set<Object*> placed;
    for (Object* model : objects) {
        // The second part of the insert result is false when the object has already been placed.
        if (placed.insert(model).second)
            models->add(model);
        else
            models->add(independentCopy(model));
    }
    // Balances the retains above one for one, repeated objects included; from here the model
    // list's own references keep the models alive.
    for (Object* model : objects)
        model->release();
    MBHTMLModel::dirty = true;
    if (list)
        list->calibrate();
    updateUI();
}

void MBHTMLModelExportController::objectsDeleteSelection(ColumnListView* list, UndoAction**)
{
    if (!MBHTMLModel::models || !list)
        return;
    // The selection is collected as objects, not row numbers, so removing one model cannot shift
    // the meaning of the others.
    List selected;
    list->getSelectedObjects(selected);
    MBHTMLModel::models->removeObjects(selected);
    // Cleared because the selected rows no longer exist; the remaining models move up, and a kept
    // selection could land on them.
    list->deselectAll();
    list->calibrate();
    MBHTMLModel::dirty = true;
    updateUI();
}

// The name is an ordinary entry of the model's dictionary, under modelName. A row of another class
// is ignored and does not mark the models as changed.
void MBHTMLModelExportController::renameObject(ColumnListView*, Object* model, String name)
{
    if (auto* dictionary = dynamic_cast<Dictionary*>(model)) {
        dictionary->setObject("modelName", new String(name));
        MBHTMLModel::dirty = true;
    }
}

void MBHTMLModelExportController::notifySelectionChanged(ColumnListView*)
{
    updateUI();
}

// Edit and Export need at least one selected row. This has to be called after whatever may alter
// the selection.
void MBHTMLModelExportController::updateUI()
{
    bool selected = m_list && m_list->nSelected() > 0;
    for (Button* button : { editModelButton, exportButton }) {
        if (button) {
            button->enabled = selected;
            button->refresh(false);
        }
    }
}

// Gives the topmost selected model with a reference the caller must release, or null when there is
// no list, model list or selection.
Object* MBHTMLModelExportController::firstSelectedModel()
{
    if (!m_list)
        return nullptr;
    std::set<int> rows;
    m_list->getMultiSelection(rows);
    if (rows.empty() || !MBHTMLModel::models)
        return nullptr;
    // The set is sorted, so its first element is the lowest row: with rows 4 and 2 selected, the
    // model in row 2 is taken.
    return MBHTMLModel::models->objectAtPos(*rows.begin());
}

// Appends a model and leaves it as the selected row, which the button handler relies on to find it
// again.
void MBHTMLModelExportController::newModel()
{
    if (!MBHTMLModel::models)
        return;
    MBHTMLModel::models->add(new MBHTMLModel);
    MBHTMLModel::dirty = true;
    int last = MBHTMLModel::models->length() - 1;
    // The list view has to learn of the extra row before that row can be selected. With three
    // models before, the new one is row 3.
    m_list->calibrate();
    m_list->setSelection(last);
    m_list->scrollToIndex(last);
    updateUI();
}

// The message is placed in the window's root view; without one, nothing is shown.
void MBHTMLModelExportController::showError(int textSlot)
{
    RootView* root = m_window ? m_window->rootView() : nullptr;
    if (root)
        new FloatingQuickMessageView(tableText(exportErrorTitleSlot), tableText(textSlot), root);
}

// Tells whether the current choices give anything to export. A missing group or clip selection is
// explained to the user; a missing model or catalogue, or an empty catalogue, just gives false.
bool MBHTMLModelExportController::checkCanExportNow()
{
    Object* model = firstSelectedModel();
    if (!model)
        return false;
    // Only the existence of the model matters here, so its reference is given back at once.
    model->release();
    MediaBrowserLibrary* catalogue = m_sources ? m_sources->currentCatalogue() : nullptr;
    if (!catalogue)
        return false;
    bool answer = false;
    catalogue->lock(false);
    if (exportCompleteCatalog->isDown()) {
        answer = !catalogue->items().empty();
    } else if (exportSelectedGroup->isDown()) {
        std::vector<MediaBrowserGroup*> groups = m_sources->selectedGroups();
        // A single selected group of type LIBRARY does not count as a group choice, while two or
        // more groups are accepted whatever their types.
        answer = groups.size() > 1 || (groups.size() == 1 && groups.front()->type != LIBRARY);
        if (!answer)
            showError(noGroupSlot);
    } else {
        answer = !m_sources->gridFiles(true).empty();
        if (!answer)
            showError(noClipSlot);
    }
    // The branches only set the answer and never return, so the lock and the reference are given
    // up here on every path that took them.
    catalogue->unlock(false);
    catalogue->release();
    return answer;
}

// Collects what to export into a list the caller must release. The caller also holds the catalogue
// lock meanwhile, as exportInto does.
List* MBHTMLModelExportController::gatherSources(MediaBrowserLibrary* catalogue)
{
    auto* sources = new List;
    sources->retain();
    if (exportCompleteCatalog->isDown()) {
        sources->add(catalogue);
    } else if (exportSelectedGroup->isDown()) {
        std::vector<MediaBrowserGroup*> groups = m_sources->selectedGroups();
        // A lone group without subgroups is exported as the files in the grid. One with subgroups
        // is replaced by them, so a group holding three subgroups gives three entries, not one.
        // Several selected groups are taken as they are.
        if (groups.size() == 1 && groups.front()->subgroups.empty()) {
            for (MediaBrowserFile* file : m_sources->gridFiles(false))
                sources->add(file);
        } else if (groups.size() == 1) {
            for (MediaBrowserGroup* group : groups.front()->subgroups)
                sources->add(group);
        } else {
            for (MediaBrowserGroup* group : groups)
                sources->add(group);
        }
    } else {
        for (MediaBrowserFile* file : m_sources->gridFiles(true))
            sources->add(file);
    }
    return sources;
}

// Runs once the folder is known. The model is looked up again, so the row selected at this moment
// counts, and without a model or catalogue nothing is exported.
void MBHTMLModelExportController::exportInto(const String& folder)
{
    auto* model = dynamic_cast<MBHTMLModel*>(firstSelectedModel());
    if (!model)
        return;
    MediaBrowserLibrary* catalogue = m_sources ? m_sources->currentCatalogue() : nullptr;
    if (catalogue) {
        catalogue->lock(false);
        List* sources = gatherSources(catalogue);
        // The lock covers only the gathering; the export itself starts after it has been released.
        catalogue->unlock(false);
        RootView* root = m_window ? m_window->rootView() : nullptr;
        model->exportHTML(galleryName->text(), root, catalogue, exportAll->isDown(), folder, sources);
        sources->release();
        catalogue->release();
    }
    model->release();
}

void MBHTMLModelExportController::handle(Message* message)
{
    if (!message)
        return;
    // The folder dialog reports to this same handler, so its answer is sorted out before the
    // message is treated as a control message. A cancelled dialog or an empty path list ends here
    // without an export.
    if (message->id() == SysDialogBoxMessage::messageID) {
        auto* answer = static_cast<SysDialogBoxMessage*>(message);
        if (answer->ok && !answer->paths.empty())
            exportInto(answer->paths.front());
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = static_cast<ControlMessage*>(message);
    Control* control = report->control;
    RootView* root = m_window ? m_window->rootView() : nullptr;
    if (control == newModelButton) {
        // The new model is fetched back through the selection newModel made. If there is no model
        // list, both calls come to nothing and the editor stays closed.
        newModel();
        // The editor refreshes this list after each change, so the row follows the name.
        if (auto* made = dynamic_cast<MBHTMLModel*>(firstSelectedModel())) {
            MBHTMLModelEditController::sharedController()->showFor(made, root, this);
            made->release();
        }
    } else if (control == editModelButton) {
        if (auto* model = dynamic_cast<MBHTMLModel*>(firstSelectedModel())) {
            MBHTMLModelEditController::sharedController()->showFor(model, root, nullptr);
            model->release();
        }
    } else if (control == exportButton) {
        // A failed check returns before the window is hidden, so the user can correct the choice
        // in place.
        if (!checkCanExportNow())
            return;
        m_window->setVisible(false);
        // The choice does not come back from this call but as a later message, which leads to
        // exportInto.
        new SysDialogBox(SysDialogBoxChooseFolder, this, tableText(selectDestinationSlot), tableText(okSlot), String(), {});
    }
}

} // namespace orvel
