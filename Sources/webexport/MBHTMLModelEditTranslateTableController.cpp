/*
 * Builds a grid of text fields from a model and writes edits back into it. A refresh combines the
 * term list with the model's languages, and records for each editable field which dictionary and
 * term it stands for; the handler looks the sender up in that record. The record holds plain
 * dictionary pointers without retaining them, so it relies on the model keeping its languages, and
 * a change to the set of languages must be followed by a refresh. Refresh and handler share one
 * recursive lock.
 */
#include "webexport/MBHTMLModelEditTranslateTableController.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/TextField.h"
#include "webexport/DialogWindow.h"
#include "webexport/MBHTMLModel.h"

#include <algorithm>
#include <set>

namespace orvel {

namespace {

// Cells are smaller than the grid steps of 130 by 23, which leaves gaps of 10 between columns and
// 3 between rows.
constexpr float cellWidth = 120;
constexpr float cellHeight = 20;

// Appends the names of the fields stored under key, in stored order. Without a library, or when
// the value is not a list, nothing is added, but the value is still released. Entries that are not
// integers are skipped.
void appendFieldNames(MBHTMLModel* model, const char* key, MediaBrowserLibrary* library, std::set<String, StringLess>& taken,
    std::vector<String>& terms)
{
    Object* stored = model->object(key);
    if (!stored)
        return;
    if (library && stored->typeAsID() == List::classTypeAsID()) {
        auto* ids = static_cast<List*>(stored);
        for (int index = 0; index < ids->length(); ++index) {
            Object* entry = ids->objectAtPosNoRetain(index);
            if (!entry || entry->typeAsID() != Integer::classTypeAsID())
                continue;
            String name = library->metadataFieldIDtoString(int(static_cast<Integer*>(entry)->value()));
            // The set is shared by both calls, so a field chosen twice keeps its first place: clip
            // fields A, B and media fields B, C give A, B, C.
            if (taken.insert(name).second)
                terms.push_back(name);
        }
    }
    stored->release();
}

} // namespace

MBHTMLModelEditTranslateTableController::MBHTMLModelEditTranslateTableController(View* parent)
    : m_pane(parent)
{
}

MBHTMLModelEditTranslateTableController::~MBHTMLModelEditTranslateTableController() = default;

std::vector<String> MBHTMLModelEditTranslateTableController::termsOf(MBHTMLModel* model)
{
    std::vector<String> terms = MBHTMLModel::pageTermNames();
    // With neither list in the model, the fixed terms are the whole answer and the current library
    // is not fetched.
    if (!model->keyExists("clipMetadataList") && !model->keyExists("mediaMetadataList"))
        return terms;
    // Metadata names are looked up once each; a name equal to a fixed term still gets its row.
    GetCurrentLibraryAutoRelease current;
    std::set<String, StringLess> taken;
    appendFieldNames(model, "clipMetadataList", current.library, taken, terms);
    appendFieldNames(model, "mediaMetadataList", current.library, taken, terms);
    return terms;
}

void MBHTMLModelEditTranslateTableController::refreshForModel(MBHTMLModel* model)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!model)
        return;
    View* content = m_pane.restartFor(model);
    if (!content)
        return;
    m_cells.clear();
    m_rows.clear();

    // The list comes with a reference that is released at the end. A null list gives no columns,
    // but the term labels are still made.
    List* languages = model->languages();
    int columns = languages ? languages->length() : 0;
    std::vector<Dictionary*> dictionaries;
    for (int index = 0; index < columns; ++index) {
        Object* language = languages->objectAtPosNoRetain(index);
        // An entry that is not a dictionary keeps its column as a null placeholder, so column
        // numbers go on matching list positions. Its heading is empty and its cells show the bare
        // terms.
        auto* dictionary = language && language->typeAsID() == Dictionary::classTypeAsID()
            ? static_cast<Dictionary*>(language)
            : nullptr;
        dictionaries.push_back(dictionary);
        String code = dictionary ? dictionary->objectAsString("__lang", String()) : String();
        Caption::newCaption(content, int(columnLeft + columnStep * float(index)), 3, code);
    }

    std::vector<String> terms = termsOf(model);
    for (size_t row = 0; row < terms.size(); ++row) {
        float y = rowTop + rowStep * float(row);
        Caption* label = Caption::newCaption(content, 10, int(y), terms[row]);
        label->setFrame({ 10, y, 130, y + cellHeight });
        std::vector<TextField*>& cells = m_rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
            float x = columnLeft + columnStep * float(column);
            TextField* cell = TextField::createTextField(content, { x, y, x + cellWidth, y + cellHeight }, dialogFont(),
                TextFieldSkinStandard, column, this);
            Dictionary* dictionary = dictionaries[size_t(column)];
            // A term without a translation shows the term itself.
            cell->setStringValue(dictionary ? dictionary->objectAsString(terms[row], terms[row]) : terms[row], 0, false);
            // Only cells backed by a dictionary are recorded, so typing in a placeholder column
            // changes no translation.
            if (dictionary)
                m_cells[cell] = { dictionary, terms[row] };
            cells.push_back(cell);
        }
    }
    // Three languages and ten terms give a content size of 140 + 390 = 530 by 26 + 230 = 256.
    m_pane.setContentSize(columnLeft + columnStep * float(columns), rowTop + rowStep * float(terms.size()));
    if (languages)
        languages->release();
}

TextField* MBHTMLModelEditTranslateTableController::cell(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || column < 0 || size_t(column) >= m_rows[size_t(row)].size())
        return nullptr;
    return m_rows[size_t(row)][size_t(column)];
}

void MBHTMLModelEditTranslateTableController::handle(Message* message)
{
    if (!message || message->id() != ControlMessage::controlActionID)
        return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // A sender that is not a text field casts to null, which no cell is stored under, so the
    // lookup simply fails.
    auto found = m_cells.find(dynamic_cast<TextField*>(static_cast<ControlMessage*>(message)->control));
    if (m_pane.model() && found != m_cells.end())
        found->second.first->setObject(found->second.second, new String(found->first->text()));
    MBHTMLModel::dirty = true;
}

} // namespace orvel
