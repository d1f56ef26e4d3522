#pragma once

#include "core/MessageHandler.h"
#include "webexport/ModelEditorPane.h"
#include "core/String.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace orvel {

class Dictionary;
class MBHTMLModel;
class TextField;
class View;

// The table of the words the pages print, one row per term and one column per publishing
// language of the model, each cell the term's translation into that language; an edit goes
// into the language's dictionary at once. Rebuilt whole on every refresh.
class MBHTMLModelEditTranslateTableController : public MessageHandler {
public:
    static constexpr float columnLeft = 140;
    static constexpr float columnStep = 130;
    static constexpr float rowTop = 26;
    static constexpr float rowStep = 23;

    // `parent` hosts the table; retained.
    explicit MBHTMLModelEditTranslateTableController(View* parent);
    ~MBHTMLModelEditTranslateTableController() override;

    void refreshForModel(MBHTMLModel*);
    void handle(Message*) override;

    // The terms of the rows: the fixed page terms, then the names of the metadata fields
    // chosen for clip pages and for media pages, each name once.
    static std::vector<String> termsOf(MBHTMLModel*);

    View* contentView() const { return m_pane.content(); }
    // The cell of term `row`, language `column`; null outside the table.
    TextField* cell(int row, int column) const;

private:
    std::map<TextField*, std::pair<Dictionary*, String>> m_cells;
    std::vector<std::vector<TextField*>> m_rows;
    ModelEditorPane m_pane;
    std::recursive_mutex m_lock;
};

} // namespace orvel
