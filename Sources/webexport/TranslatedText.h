#pragma once

#include "core/String.h"
#include "platform/linux/Language.h"

namespace orvel {

// A text of the export's windows in the three interface languages.
struct TranslatedText {
    const char* english;
    const char* french;
    const char* german;

    // The text of the interface language.
    String current() const
    {
        switch (defaultLanguage()) {
        case orvel_French:
            return String(french);
        case orvel_German:
            return String(german);
        default:
            return String(english);
        }
    }
};

// Gives a view (caption, button, window) its caption in each language.
template<typename Captioned> void setTranslatedCaption(Captioned* view, const TranslatedText& text)
{
    view->setCaption(String(text.english), orvel_English);
    view->setCaption(String(text.french), orvel_French);
    view->setCaption(String(text.german), orvel_German);
}

} // namespace orvel
