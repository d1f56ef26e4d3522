#pragma once

#include "core/Broadcaster.h"
#include "ui/ColumnListSource.h"
#include "ui/FloatingMessageView.h"

namespace orvel {

class List;
class Listener;
class ListView;

// Asked at quit while catalogues are modified: names the catalogue, or lists them, and sends
// the answer to its listener, which closes it. The dialog decides nothing itself. Its list of
// catalogues is fixed when it is made. Main thread.
class SaveDocumentsMessageView : public FloatingMessageView, public ColumnListSource {
public:
    // Answers; a save answer carries the List of catalogues to save.
    static constexpr int saveAnswerID = -16;
    static constexpr int dontSaveAnswerID = -17;
    static constexpr int cancelAnswerID = -18;

    static constexpr int cancelTag = 100;
    static constexpr int saveTag = 101;
    static constexpr int dontSaveTag = 102;
    static constexpr int saveSelectedTag = 103;

    // catalogues holds MediaBrowserLibrary objects; it is copied, not kept.
    SaveDocumentsMessageView(View* parent, String title, List& catalogues, Listener* listener);
    ~SaveDocumentsMessageView() override;

    void handle(Message*) override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;

    // Null with one catalogue; not retained.
    ListView* listView { nullptr };

private:
    void layOutForOne();
    void layOutForSeveral();
    // The reporting button's answer, or null for a report that is not one.
    Message* answerFor(int tag);

    Broadcaster broadcaster;
    // Retained.
    List* catalogues { nullptr };
};

} // namespace orvel
