#pragma once

#include "ui/PullDownMenu.h"

namespace orvel {

class Dictionary;

// The choice button: a pop-up menu whose value 0 is the index of the chosen item, shown
// with its title. Each item carries its own index as identifier, so a choice made with the
// mouse and one made here agree.
class PopupButton : public PullDownMenu {
public:
    enum PopupOption : int {
        // setSelectionWithString appends a text that matches no item.
        PopupAddsUnknownText = 1,
        // setSelectionWithDictionary goes by the stored text only.
        PopupSelectsByText = 2,
    };

    PopupButton();

    // The first item with that title (in any language when the caption is localised); an
    // empty text, or one no item has, changes nothing.
    virtual void setSelectionWithString(const String& text, bool notify);
    // The chosen item's title; empty when the value names no item.
    virtual String selectionAsString() const;
    // Chooses from the "index" and "string" of a stored selection; the stored index must still
    // name an item with the stored title. With releaseSelection, releases it on every path.
    virtual void setSelectionWithDictionary(Dictionary* selection, bool notify, bool releaseSelection);
    // A new floating dictionary owned by the caller; null when the value names no item.
    virtual Dictionary* selectionAsDictionary() const;

    Object* clone() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("PUBT"); }

    // Not stored nor copied.
    int popupOptions { 0 };

private:
    // Under controlLock().
    bool titleMatchesNoLock(const MenuItem&, const String& text) const;
};

} // namespace orvel
