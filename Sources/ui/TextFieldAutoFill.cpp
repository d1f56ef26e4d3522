// Autofill: the last texts entered in the fields of each key, offered in a menu under the
// field when editing starts and whenever the field is emptied.

#include "core/Dictionary.h"
#include "core/List.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <algorithm>
#include <map>
#include <vector>

namespace orvel {

std::atomic<bool> autoFillDictionaryDirty { false };

namespace {

constexpr const char* preferenceKey = "TextFieldAutoFillDictionary";

using AutoFillDictionary = std::map<String, std::vector<String>, StringLess>;

// Immortal, like the other class-wide tables: fields record their text while the process
// exits.
AutoFillDictionary& autoFillDictionary()
{
    static AutoFillDictionary& dictionary = *new AutoFillDictionary;
    return dictionary;
}

Lock& autoFillDictionaryLock()
{
    static Lock& lock = *new Lock;
    return lock;
}

// Newest first, no two equal entries, at most the list size; under the dictionary lock.
void recordNoLock(const String& key, const String& value)
{
    std::vector<String> list = autoFillDictionary()[key];
    auto same = std::find(list.begin(), list.end(), value);
    if (same != list.end())
        list.erase(same);
    list.insert(list.begin(), value);
    if (list.size() > size_t(TextField::autoFillListSize))
        list.pop_back();
    autoFillDictionary()[key] = std::move(list);
    autoFillDictionaryDirty = true;
}

MenuItem suggestionItem(const String& entry, int index)
{
    String title = entry;
    if (title.length() > TextField::autoFillTitleLength)
        title = String(entry.subString(0, TextField::autoFillTitleLength), String("..."));
    MenuItem item(index, title, false, 0, 0, orvel_LanguageAny);
    item.stringMenuID = entry;
    return item;
}

} // namespace

void TextField::addToAutoFillDictionary(String key, String value)
{
    if (value.isEmpty())
        return;
    std::lock_guard guard(autoFillDictionaryLock());
    recordNoLock(key, value);
}

std::vector<String> TextField::autoFillList(const String& key)
{
    std::lock_guard guard(autoFillDictionaryLock());
    auto found = autoFillDictionary().find(key);
    return found == autoFillDictionary().end() ? std::vector<String>() : found->second;
}

void TextField::clearAutoFillDictionary()
{
    std::lock_guard guard(autoFillDictionaryLock());
    autoFillDictionary().clear();
    autoFillDictionaryDirty = false;
}

void TextField::loadFromPrefsAutofillDictionary()
{
    std::lock_guard guard(autoFillDictionaryLock());
    autoFillDictionaryDirty = false;
    Object* stored = Preferences::object(preferenceKey);
    if (!stored)
        return;
    if (auto* dictionary = dynamic_cast<Dictionary*>(stored)) {
        const Dictionary::Map& map = dictionary->getMapAndLock();
        for (const auto& [key, value] : map) {
            // A hand-edited file may hold anything: only lists are suggestions.
            auto* list = dynamic_cast<List*>(value);
            if (!list)
                continue;
            // Held to what recording keeps: the newest first, no two equal, at most the list size.
            std::vector<String> entries;
            for (Object* entry : list->getVectorAndLock()) {
                auto* text = dynamic_cast<String*>(entry);
                if (text && !text->isEmpty() && entries.size() < size_t(autoFillListSize)
                    && std::find(entries.begin(), entries.end(), *text) == entries.end())
                    entries.push_back(*text);
            }
            list->unlock();
            autoFillDictionary()[key] = std::move(entries);
        }
        dictionary->unlock();
    }
    stored->release();
}

void TextField::saveToPrefsAutofillDictionary()
{
    std::lock_guard guard(autoFillDictionaryLock());
    if (!autoFillDictionaryDirty)
        return;
    auto* dictionary = new Dictionary;
    for (const auto& [key, entries] : autoFillDictionary()) {
        auto* list = new List;
        for (const String& entry : entries)
            list->add(new String(entry));
        dictionary->setObject(key, list);
    }
    Preferences::setObject(preferenceKey, dictionary);
}

void TextField::displayAutoFill()
{
    std::vector<MenuItem> items;
    {
        ReadLockHold hold(controlLock());
        if (autoFillKey.isEmpty() || isReadOnly())
            return;
        String current = text();
        autoFillBaseText = current;
        std::lock_guard guard(autoFillDictionaryLock());
        auto found = autoFillDictionary().find(autoFillKey);
        if (found != autoFillDictionary().end()) {
            const std::vector<String>& entries = found->second;
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i] != current)
                    items.push_back(suggestionItem(entries[i], int(i)));
            }
        }
    }
    if (!items.empty())
        openAutoFillMenu(items);
}

void TextField::openAutoFillMenu(const std::vector<MenuItem>& items)
{
    std::lock_guard guard(autoFillMenuLock);
    RootView* root = rootView();
    if (!root)
        return;
    if (!autoFillMenu) {
        autoFillMenu = new PullDownMenu(nullptr);
        autoFillMenu->retain();
        {
            WriteLockHold hold(autoFillMenu->controlLock());
            autoFillMenu->font = GetDefaultFont(DefaultFontSmall);
            autoFillMenu->menuKind = PullDownMenuKindAutoFill;
        }
        autoFillMenu->refresh(false);
        {
            WriteLockHold hold(autoFillMenu->controlLock());
            autoFillMenu->skin = PullDownMenuSkinNormal;
        }
        autoFillMenu->refresh(false);
        autoFillMenu->setVisible(false);
        WriteLockHold hold(autoFillMenu->controlLock());
        autoFillMenu->messageHandler = static_cast<Listener*>(this);
        autoFillMenu->openOffsetX = autoFillMenuOffset[0];
        autoFillMenu->openOffsetY = autoFillMenuOffset[1];
    }
    autoFillMenu->setItems(items);
    if (!autoFillMenu->linked())
        autoFillMenu->link(root);
    Rectangle abs = absRect();
    float x = abs.right;
    float y = abs.bottom - 4;
    autoFillMenu->setFrame({ x, y, x + 1, y + 1 });
    Event event;
    event.type = LeftMouseDown;
    event.x = event.localX = x;
    event.y = event.localY = y;
    autoFillMenu->openByEvent(event);
}

void TextField::removeAutoFill()
{
    closeAutoFillMenu();
    ReadLockHold hold(controlLock());
    if (autoFillKey.isEmpty() || isReadOnly())
        return;
    String current = text();
    if (current.isEmpty() || current == autoFillBaseText)
        return;
    std::lock_guard guard(autoFillDictionaryLock());
    recordNoLock(autoFillKey, current);
}

void TextField::chooseAutoFill(int index)
{
    undoNoteTextWillChange();
    String entry;
    {
        std::lock_guard guard(autoFillMenuLock);
        if (!autoFillMenu)
            return;
        entry = autoFillMenu->itemIndexToStringMenuID(index);
        if (entry.isEmpty())
            return;
        autoFillBaseText = entry;
    }
    setStringValue(entry, 0, true);
}

} // namespace orvel
