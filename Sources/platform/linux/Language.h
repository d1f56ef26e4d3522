#pragma once

#include "core/String.h"

// The UI language and the table of UI texts that goes with it.

namespace orvel {

// Texts kept per language (captions, tooltips, menu titles) are indexed by this value; -1
// marks a text that is the same in every language.
enum orvel_Language : int {
    orvel_LanguageAny = -1,
    orvel_English = 0,
    orvel_French = 1,
    orvel_German = 2,
    orvel_Spanish = 3,
};

// The texts of the language chosen at start, read by slot number. English until
// `initLanguage` runs; written only by it, on the main thread, before other threads show
// texts, so readers take no lock.
extern const char* const* currentTextTable;

// The text of one slot of the current table, as a String.
String tableText(int slot);

// The same with "<APPNAME>" and "<APP>" replaced by the application's name, as texts are shown.
String tableTextWithAppName(int slot);

// The code of the table's language ("en", "fr", "de"): the language the program runs in.
String currentLanguageCode();

// Chooses the table once at start, after the preferences were read: the preference
// "LANGUAGE", or at the first start the user's language from the environment, which is then
// stored there. Only "en", "fr" and "de" have tables; any other code keeps English.
void initLanguage();

// Stores the user's choice under "LANGUAGE"; the table changes at the next start. Values
// outside 0..3 store nothing.
void setDefaultLanguage(orvel_Language);

// The stored choice, read at every call: "fr" 1, "de" 2, "sp" 3, anything else 0.
orvel_Language defaultLanguage();

// A text of the program's own dialogs in English, French and German, by `defaultLanguage()`;
// Spanish shows the English text.
String localized(const char* english, const char* french, const char* german);

// Points the table at the one of `defaultLanguage()`; Spanish, which has no table, keeps it.
void reconnectTextTableToDefaultLanguage();

// The language subtag of the environment's locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, the
// first one set), in lower case; "en" for "C", "POSIX" or nothing.
String environmentLanguage();

} // namespace orvel
