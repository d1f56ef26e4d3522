/*
 * Connects the stored language preference, the environment's locale and the table of UI texts.
 * `initLanguage` reads the preference, or fills it from `environmentLanguage`, and points
 * `currentTextTable` at the matching table. The text functions and `currentLanguageCode` go by
 * that pointer, while `defaultLanguage` and `localized` read the preference anew at each call, so
 * the two can differ after `setDefaultLanguage`.
 */
#include "platform/linux/Language.h"

#include "core/Preferences.h"
#include "platform/linux/ApplicationNames.h"
#include "resources/TextTables.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace orvel {

const char* const* currentTextTable = englishTranslateTable;

namespace {

const char* const languagePreference = "LANGUAGE";

// Null for a code without a table; the callers then leave the current table as it is.
const char* const* tableOfCode(const String& code)
{
    if (code == "en")
        return englishTranslateTable;
    if (code == "fr")
        return frenchTranslateTable;
    if (code == "de")
        return germanTranslateTable;
    return nullptr;
}

const char* const* tableOfLanguage(orvel_Language language)
{
    switch (language) {
    case orvel_English:
        return englishTranslateTable;
    case orvel_French:
        return frenchTranslateTable;
    case orvel_German:
        return germanTranslateTable;
    default:
        return nullptr;
    }
}

// "fr_CH.UTF-8@euro" gives "fr".
std::string languageSubtag(const std::string& locale)
{
    std::string subtag;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@')
            break;
        // The cast is needed because `tolower` is undefined for negative values, which a plain
        // `char` may hold.
        subtag += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return subtag;
}

} // namespace

String tableText(int slot)
{
    // A slot out of range or without an entry gives an empty text, so callers need no check of
    // their own.
    if (slot < 0 || slot >= textTableSlotCount || !currentTextTable[slot])
        return String();
    return String(currentTextTable[slot]);
}

String tableTextWithAppName(int slot)
{
    String text = tableText(slot);
    text.replace(String("<APPNAME>"), applicationName());
    text.replace(String("<APP>"), applicationName());
    return text;
}

String currentLanguageCode()
{
    // Compares table pointers rather than the preference, so a newly stored choice does not show
    // here until the table changes.
    if (currentTextTable == frenchTranslateTable)
        return String("fr");
    if (currentTextTable == germanTranslateTable)
        return String("de");
    return String("en");
}

String environmentLanguage()
{
    for (const char* variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = getenv(variable);
        if (!value || !*value)
            continue;
        std::string locale(value);
        // LANGUAGE is a list in order of preference: "fr:en".
        locale = locale.substr(0, locale.find(':'));
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
            return String("en");
        std::string subtag = languageSubtag(locale);
        // A value such as ":fr" leaves an empty subtag, and the next variable is tried.
        if (!subtag.empty())
            return String(subtag.c_str());
    }
    return String("en");
}

void initLanguage()
{
    String language = Preferences::stringValue(languagePreference, String());
    if (language.isEmpty()) {
        language = environmentLanguage();
        // Stored even when it is English, so that later starts do not ask again.
        Preferences::setStringValue(languagePreference, language);
    }
    // A code such as "it" is stored all the same, but finds no table.
    if (const char* const* table = tableOfCode(language))
        currentTextTable = table;
}

void setDefaultLanguage(orvel_Language language)
{
    // Indexed by the enum's value, so the order must follow `orvel_Language`. The range check also
    // turns away `orvel_LanguageAny`, whose -1 would index before the array. `defaultLanguage`
    // must recognise the same codes.
    static const char* const codes[] = { "en", "fr", "de", "sp" };
    if (language < orvel_English || language > orvel_Spanish)
        return;
    Preferences::setStringValue(languagePreference, String(codes[language]));
}

orvel_Language defaultLanguage()
{
    String code = Preferences::stringValue(languagePreference, String());
    if (code == "fr")
        return orvel_French;
    if (code == "de")
        return orvel_German;
    if (code == "sp")
        return orvel_Spanish;
    return orvel_English;
}

void reconnectTextTableToDefaultLanguage()
{
    // A stored code that `defaultLanguage` does not know counts as English here and selects the
    // English table, unlike in `initLanguage`.
    if (const char* const* table = tableOfLanguage(defaultLanguage()))
        currentTextTable = table;
}

// Follows a new choice at once, even while `tableText` still serves the table chosen earlier.
String localized(const char* english, const char* french, const char* german)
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

} // namespace orvel
