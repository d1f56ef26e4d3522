#pragma once

#include "core/Stream.h"
#include "core/String.h"
#include "platform/linux/Language.h"

namespace orvel {

// A text that is either one fixed text or one per UI language, as captions keep them. The
// owner guards it with its own lock.
class LocalizedText {
public:
    static constexpr int slotCount = 4;

    // Language -1 stores the one fixed text in the first slot; 0..3 stores that language's
    // text and makes the text follow the UI language. Answers false, changing nothing, for
    // any other language.
    bool set(const String& text, orvel_Language language)
    {
        if (language == orvel_LanguageAny) {
            m_texts[0] = text;
            m_localized = false;
            return true;
        }
        if (!isSlot(language))
            return false;
        m_texts[language] = text;
        m_localized = true;
        return true;
    }

    // The text of the current UI language when localised, else the fixed one.
    String shown() const
    {
        int language = m_localized ? defaultLanguage() : 0;
        return m_texts[isSlot(language) ? language : 0];
    }

    // One slot, shown or not; empty outside 0..3.
    String slot(int language) const { return isSlot(language) ? m_texts[language] : String(); }
    bool localized() const { return m_localized; }

    // Replays the texts through a setter of the same signature as set(), so that a copy
    // goes through the target's own setCaption.
    template<typename Setter>
    void replay(Setter&& setter) const
    {
        if (!m_localized) {
            setter(m_texts[0], orvel_LanguageAny);
            return;
        }
        for (int language = 0; language < slotCount; ++language)
            setter(m_texts[language], orvel_Language(language));
    }

    // The stored form: the four texts in language order, then the localised flag.
    void serialize(Stream& stream) const
    {
        for (const String& text : m_texts)
            stream << text;
        stream << m_localized;
    }

    void deserialize(Stream& stream)
    {
        for (String& text : m_texts)
            stream >> text;
        stream >> m_localized;
    }

private:
    static bool isSlot(int language) { return language >= 0 && language < slotCount; }

    String m_texts[slotCount];
    bool m_localized { false };
};

} // namespace orvel
