#pragma once

#include "core/String.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"

#include <vector>

namespace orvel {

// A text of the export's windows in the three interface languages.
struct TranslatedText {
    const char* english;
    const char* french;
    const char* german;

    // The text of the interface language.
    String current() const { return localized(english, french, german); }
};

// Gives a view (caption, button, window) its caption in each language.
template<typename Captioned> void setTranslatedCaption(Captioned* view, const TranslatedText& text)
{
    view->setCaption(String(text.english), orvel_English);
    view->setCaption(String(text.french), orvel_French);
    view->setCaption(String(text.german), orvel_German);
}

// Gives a pop-up its items in each language: it shows them in the interface's, stores the
// chosen one's text in it, and recognises a stored text in any of them.
template<typename Popup> void setTranslatedItems(Popup* popup, const std::vector<TranslatedText>& texts)
{
    std::vector<MenuItem> items;
    for (const TranslatedText& text : texts) {
        MenuItem& item = items.emplace_back(int(items.size()), String(text.english), false, 0, 0, orvel_English);
        item.titles[orvel_French] = String(text.french);
        item.titles[orvel_German] = String(text.german);
    }
    popup->setItems(items);
    setTranslatedCaption(popup, { "", "", "" });
}

} // namespace orvel
