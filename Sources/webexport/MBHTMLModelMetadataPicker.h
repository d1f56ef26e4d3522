#pragma once

#include "browser/panes/MetadataFieldLists.h"
#include "core/String.h"

namespace orvel {

class MBHTMLModelEditController;
class View;

// The metadata fields a gallery shows on one kind of page: the current catalogue's fields still
// available on the left, the chosen ones in display order on the right, dragged between them.
// The choice is the edited model's list of field ids under the model key, rewritten whole on the
// tick after each change; the available list is then always the catalogue's other fields.
class MBHTMLModelMetadataPicker : public MetadataFieldLists {
public:
    // `key` is "clipMetadataList" or "mediaMetadataList"; each list fills its host view.
    MBHTMLModelMetadataPicker(MBHTMLModelEditController* editor, const String& key, View* availableHost,
        View* chosenHost);

    // Both lists from the edited model and the current catalogue; nothing without a model.
    void buildLists();
    void updateUI() { buildLists(); }
    // Every field of the catalogue chosen, in its order; or none.
    void addAll();
    void removeAll();

    const String& modelKey() const { return m_key; }

protected:
    MediaBrowserLibrary* retainFieldCatalogue() override;
    void writeBack() override;

private:
    void store(const std::vector<int>& ids);

    MBHTMLModelEditController* m_editor;
    String m_key;
};

} // namespace orvel
