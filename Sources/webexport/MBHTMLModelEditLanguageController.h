#pragma once

#include "core/MessageHandler.h"
#include "webexport/ModelEditorPane.h"

#include <map>
#include <mutex>
#include <vector>

namespace orvel {

class Button;
class Dictionary;
class MBHTMLModel;
class MBHTMLModelEditTranslateTableController;
class TextField;
class View;

// The publishing languages of a model, one row each in list order: a check box that
// publishes the language and, from the fourth language on (the first three are built in), an
// editable code and a Delete button. A change of code or of the set of languages rebuilds the
// translate table, whose columns follow the languages.
class MBHTMLModelEditLanguageController : public MessageHandler {
public:
    static constexpr float rowWidth = 172;
    static constexpr float rowHeight = 34;
    static constexpr int builtInLanguages = 3;

    // `parent` hosts the rows (retained); `table` is rebuilt after changes (not retained).
    MBHTMLModelEditLanguageController(View* parent, MBHTMLModelEditTranslateTableController* table);
    ~MBHTMLModelEditLanguageController() override;

    void refreshForModel(MBHTMLModel*);
    // Appends the language "xx", published, with every term of the first language translated
    // as itself, and rebuilds the rows.
    virtual void addLanguage();
    void handle(Message*) override;

    struct Row {
        Button* enabled;
        TextField* code;
        Button* remove;
    };
    // The rows on screen, in list order.
    const std::vector<Row>& rows() const { return m_rows; }

private:
    void rebuildTable();

    std::map<Button*, Dictionary*> m_enableButtons;
    std::map<Button*, Dictionary*> m_deleteButtons;
    std::map<TextField*, Dictionary*> m_codeFields;
    std::vector<Row> m_rows;
    ModelEditorPane m_pane;
    std::recursive_mutex m_lock;
    MBHTMLModelEditTranslateTableController* m_table { nullptr };
};

} // namespace orvel
