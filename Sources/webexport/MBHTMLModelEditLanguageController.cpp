#include "webexport/MBHTMLModelEditLanguageController.h"

#include "core/Integer.h"
#include "core/List.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "webexport/DialogWindow.h"
#include "webexport/GalleryLanguageCodes.h"
#include "webexport/GalleryText.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/MBHTMLModelEditTranslateTableController.h"

namespace orvel {

namespace {

// "xx", or "xx2", "xx3" and so on when it is taken: each new language gets a folder of its own.
String unusedCode(List* languages)
{
    for (int n = 1;; ++n) {
        String code(n == 1 ? "xx" : ("xx" + std::to_string(n)).c_str());
        if (GalleryLanguageCodes::refusalOfCode(languages, nullptr, code).isEmpty())
            return code;
    }
}

} // namespace

MBHTMLModelEditLanguageController::MBHTMLModelEditLanguageController(View* parent,
    MBHTMLModelEditTranslateTableController* table)
    : m_pane(parent)
    , m_table(table)
{
}

MBHTMLModelEditLanguageController::~MBHTMLModelEditLanguageController() = default;

void MBHTMLModelEditLanguageController::refreshForModel(MBHTMLModel* model)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!model)
        return;
    View* content = m_pane.restartFor(model);
    if (!content)
        return;
    m_enableButtons.clear();
    m_deleteButtons.clear();
    m_codeFields.clear();
    m_rows.clear();

    List* languages = model->languages();
    int count = languages ? languages->length() : 0;
    float y = 0;
    for (int index = 0; index < count; ++index) {
        Object* entry = languages->objectAtPosNoRetain(index);
        if (!entry || entry->typeAsID() != Dictionary::classTypeAsID())
            continue;
        auto* language = static_cast<Dictionary*>(entry);
        String code = language->objectAsString("__lang", String());
        bool builtIn = index < builtInLanguages;

        auto* row = new View;
        row->setFrame({ 0, y, rowWidth, y + rowHeight });
        row->link(content);
        Button* enabled = Button::createButton(row, { 11, 7, builtIn ? 111.0f : 31.0f, 27 },
            builtIn ? code : String(), dialogFont(), ButtonStyleCheckBox, true, true, 0, this);
        TextField* codeField = nullptr;
        Button* remove = nullptr;
        if (!builtIn) {
            codeField = TextField::createTextField(row, { 33, 7, 89, 27 }, dialogFont(), TextFieldSkinStandard, 0, this);
            codeField->setStringValue(code, 0, false);
            remove = Button::createButton(row, { 97, 7, 156, 27 }, String("Delete"), dialogFont(), ButtonStylePush, false,
                true, 0, this);
            m_codeFields[codeField] = language;
            m_deleteButtons[remove] = language;
        }
        enabled->setDown(language->objectAsInt("__enabled", 0) != 0, false);
        m_enableButtons[enabled] = language;
        m_rows.push_back({ enabled, codeField, remove });
        y += rowHeight;
    }
    m_pane.setContentSize(rowWidth, y);
    if (languages)
        languages->release();
}

void MBHTMLModelEditLanguageController::rebuildTable()
{
    if (m_table && m_pane.model())
        m_table->refreshForModel(m_pane.model());
}

void MBHTMLModelEditLanguageController::handle(Message* message)
{
    if (!message || message->id() != ControlMessage::controlActionID)
        return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    Control* control = static_cast<ControlMessage*>(message)->control;
    MBHTMLModel::dirty = true;
    if (!m_pane.model() || !control)
        return;
    if (auto* button = dynamic_cast<Button*>(control)) {
        if (auto found = m_enableButtons.find(button); found != m_enableButtons.end()) {
            found->second->setObject("__enabled", new Integer(button->isDown() ? 1 : 0));
            return;
        }
        if (auto found = m_deleteButtons.find(button); found != m_deleteButtons.end()) {
            List* languages = m_pane.model()->languages();
            if (languages) {
                languages->remove(found->second);
                languages->release();
            }
            refreshForModel(m_pane.model());
            rebuildTable();
        }
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(control)) {
        if (auto found = m_codeFields.find(field); found != m_codeFields.end()) {
            List* languages = m_pane.model()->languages();
            String refusal = GalleryLanguageCodes::refusalOfCode(languages, found->second, field->text());
            if (languages)
                languages->release();
            // A refused code is not stored: the field shows the code the language keeps.
            if (!refusal.isEmpty()) {
                field->setStringValue(found->second->objectAsString("__lang", String()), 0, false);
                if (RootView* root = field->rootView())
                    new FloatingQuickMessageView(GalleryText::text(GalleryText::ModelsTitle), refusal, root);
                return;
            }
            found->second->setObject("__lang", new String(field->text()));
            rebuildTable();
        }
    }
}

void MBHTMLModelEditLanguageController::addLanguage()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_pane.model())
        return;
    List* languages = m_pane.model()->languages();
    if (languages) {
        auto* language = new Dictionary;
        Object* first = languages->length() > 0 ? languages->objectAtPos(0) : nullptr;
        if (first && first->typeAsID() == Dictionary::classTypeAsID()) {
            std::vector<String> keys;
            static_cast<Dictionary*>(first)->keyList(keys);
            for (const String& key : keys)
                language->setObject(key, new String(key));
        }
        if (first)
            first->release();
        language->setObject("__lang", new String(unusedCode(languages)));
        language->setObject("__enabled", new Integer(1));
        languages->add(language);
        languages->release();
    }
    refreshForModel(m_pane.model());
}

} // namespace orvel
