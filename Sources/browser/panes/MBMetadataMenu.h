#pragma once

#include "platform/linux/MenuItem.h"

#include <map>
#include <vector>

namespace orvel {

class MediaBrowserLibrary;
class PopupButton;

// The metadata pop-up of the metadata and the search pane: one item per metadata group, the
// custom layouts of the current catalogue and "All". An item's id is what the pane's
// preference stores: a fixed id per group, 0 for a separator, layoutChoiceBase + i for the
// catalogue's layout at position i.
class MBMetadataMenu {
public:
    enum Pane : int {
        MetadataPane = 0,
        SearchPane = 1,
    };
    static constexpr int layoutChoiceBase = 1000;
    // Choices that are not a metadata group.
    static constexpr int metadataAll = 9;
    static constexpr int metadataGPS = 10;
    static constexpr int metadataUser = 2;
    static constexpr int searchAll = 8;
    static constexpr int searchKeywords = 10;

    // The items for the pane, with the layouts of `catalogue` (may be null); the caller holds
    // its data lock for reading.
    static std::vector<MenuItem> items(Pane pane, MediaBrowserLibrary* catalogue);
    // The group whose rows a choice shows: -1 for "All", a layout, "Keywords" or an id no item
    // carries.
    static int groupShown(Pane pane, int choice);
    static int allChoice(Pane pane) { return pane == MetadataPane ? metadataAll : searchAll; }

    // A pop-up's value is the id of its chosen item, which its face shows and a choice with the
    // mouse sets: the id, 0 when the value is no id of a chosen item (a separator or none).
    static int chosenID(const std::vector<MenuItem>& items, double value);

    // The field ids of the current catalogue's layout at that choice (1000 + i); none when the
    // choice is no layout or names no layout any more.
    static std::vector<int> layoutFieldIDs(int choice);
    // The current catalogue's fields in display order (built-ins first) and their names; none
    // without a current catalogue.
    static void currentFields(std::vector<int>& ids, std::map<int, String>& names);
    // The part of a name after its first colon, the whole name without one.
    static String afterFirstColon(const String& name);
};

// A pane's metadata pop-up and its choice, which lives apart from the pop-up's value so that a
// stored layout choice without its layout survives until the user chooses.
class MBMetadataChoice {
public:
    explicit MBMetadataChoice(MBMetadataMenu::Pane pane)
        : m_pane(pane)
    {
    }

    // Fills the pop-up from the current catalogue; with `resetChoice` "User Metadata" is chosen.
    void rebuild(bool resetChoice);
    // Without a message.
    void set(int choice);
    // After the pop-up reported a choice of the user.
    void takeFromPopup();
    int choice() const { return m_choice; }

    PopupButton* popup { nullptr };

private:
    MBMetadataMenu::Pane m_pane;
    std::vector<MenuItem> m_items;
    int m_choice { 0 };
};

} // namespace orvel
