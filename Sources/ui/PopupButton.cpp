/*
 * Makes a pull-down menu hold one lasting choice, kept as an item index in the control's first
 * double value. The choice can be set and read as text or as a dictionary of text and index. The
 * setters look for a matching item under the control lock, drop the lock, then store the index
 * with setDoubleValue; without a match the value stays, unless unknown texts are to be added.
 */
#include "ui/PopupButton.h"

#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/RWLockGuards.h"

namespace orvel {

namespace {

class PopupButtonFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new PopupButton; }
};

PopupButtonFactory popupButtonFactory { "popupButton", PopupButton::classTypeAsID() };

// The highest index a choice can hold.
constexpr double maximumChoice = 10000000.0;

} // namespace

PopupButton::PopupButton()
    : PullDownMenu(nullptr)
{
    menuKind = PullDownMenuKindPopup;
    refresh(false);
    setNDoubleValues(1);
    setDoubleMaxValue(maximumChoice, -1);
}

String PopupButton::classTypeAsString()
{
    return "popupButton";
}

String PopupButton::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID PopupButton::typeAsID() const
{
    return classTypeAsID();
}

Object* PopupButton::clone() const
{
    auto* copy = new PopupButton;
    copyTo(copy);
    return copy;
}

// The caller holds controlLock(). Without a localised caption only the first title counts; with
// one, the title in any language matches, so a text saved under another UI language is still
// found.
bool PopupButton::titleMatchesNoLock(const MenuItem& item, const String& text) const
{
    if (!localizedCaption())
        return item.titles[0] == text;
    for (const String& title : item.titles) {
        if (title == text)
            return true;
    }
    return false;
}

void PopupButton::setSelectionWithString(const String& text, bool notify)
{
    if (text.isEmpty())
        return;
    int found = -1;
    {
        ReadLockHold hold(controlLock());
        const std::vector<MenuItem>& items = itemsNoLock();
        for (size_t i = 0; i < items.size() && found < 0; ++i) {
            if (titleMatchesNoLock(items[i], text))
                found = int(i);
        }
    }
    // The new item goes last: with three items, an unknown text gets index 3 and is then chosen.
    if (found < 0 && (popupOptions & PopupAddsUnknownText)) {
        std::vector<MenuItem> extended = items();
        found = int(extended.size());
        extended.push_back(MenuItem(found, text, false, 0, 0, orvel_LanguageAny));
        setItems(extended);
    }
    if (found >= 0)
        setDoubleValue(found, 0, notify);
}

String PopupButton::selectionAsString() const
{
    return itemIndexToString(int(doubleValue(0)));
}

void PopupButton::setSelectionWithDictionary(Dictionary* selection, bool notify, bool releaseSelection)
{
    if (!selection)
        return;
    // Both entries are read before the release, which may free the dictionary.
    int index = selection->objectAsInt("index", -1);
    String text = selection->objectAsString("string", "");
    if (releaseSelection)
        selection->release();

    if (popupOptions & PopupSelectsByText) {
        setSelectionWithString(text, notify);
        return;
    }
    if (index < 0 && text.isEmpty())
        return;
    int chosen = -1;
    {
        ReadLockHold hold(controlLock());
        const std::vector<MenuItem>& items = itemsNoLock();
        for (int i = 0; i < int(items.size()) && chosen < 0; ++i) {
            // A given index limits the search to that item, and a text given with it must match
            // too: index 2 with "Red" picks nothing if item 2 is "Blue", even if item 4 is "Red".
            // Index -1 takes the first item with the text.
            if (index >= 0 && i != index)
                continue;
            if ((i == index && text.isEmpty()) || titleMatchesNoLock(items[size_t(i)], text))
                chosen = i;
        }
    }
    if (chosen >= 0)
        setDoubleValue(chosen, 0, notify);
}

Dictionary* PopupButton::selectionAsDictionary() const
{
    int index = int(doubleValue(0));
    ReadLockHold hold(controlLock());
    const std::vector<MenuItem>& items = itemsNoLock();
    // An empty menu, or a value past its last item, has no selection to describe.
    if (index < 0 || index >= int(items.size()))
        return nullptr;
    auto* selection = new Dictionary;
    selection->setObject("string", new String(titleOfItemNoLock(items[size_t(index)])));
    selection->setObject("index", new Integer(index));
    return selection;
}

} // namespace orvel
