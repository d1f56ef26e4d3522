/*
 * Turns texts and field values of the gallery model into HTML for the page under construction. A
 * raw value comes from a model entry or a catalogue field, is narrowed to the section of the
 * current language, and is then escaped and given its line breaks. The catalogue is read under its
 * lock.
 */
#include "webexport/HTMLExportThread.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

#include <algorithm>

namespace orvel {

namespace {

uint16_t lowerASCII(uint16_t unit)
{
    // Units outside A to Z pass unchanged, so an accented capital matches itself but not its small
    // form.
    return unit >= 'A' && unit <= 'Z' ? uint16_t(unit - 'A' + 'a') : unit;
}

bool sameTag(const String& text, int start, int end, const String& tag)
{
    // The range runs from start up to, not including, end, brackets counted. The length test also
    // keeps unitAt within the range.
    if (end - start != tag.length())
        return false;
    for (int i = 0; i < tag.length(); ++i) {
        if (lowerASCII(text.unitAt(start + i)) != lowerASCII(tag.unitAt(i)))
            return false;
    }
    return true;
}

// The next tag "[...]" at or after `from`: its start, and its end after the "]"; false when
// there is none.
bool nextTag(const String& text, int from, int& start, int& end)
{
    // A "[" pairs with the first "]" after it, so "[a [fr]" is one tag and does not match "[fr]".
    start = text.find(String("["), from);
    if (start < 0)
        return false;
    int close = text.find(String("]"), start + 1);
    if (close < 0)
        return false;
    end = close + 1;
    return true;
}

} // namespace

String HTMLExportThread::translateTextValue(String text)
{
    return asHTMLText(languageSection(text));
}

// With the folder "fr", "[en]Sea[fr]Mer" has its matching tag at 7 to 11 and gives "Mer". A text
// without the matching tag comes back whole, its other tags included.
String HTMLExportThread::languageSection(String text)
{
    String tag(String(String("["), currentLanguageFolder), String("]"));
    int start = 0;
    int end = 0;
    for (int from = 0; nextTag(text, from, start, end); from = end) {
        if (!sameTag(text, start, end, tag))
            continue;
        int nextStart = 0;
        int nextEnd = 0;
        // Whatever stands in brackets ends the section, language or not: "[fr]Mer[2]" gives "Mer".
        int sectionEnd = nextTag(text, end, nextStart, nextEnd) ? nextStart : text.length();
        text = text.subString(end, sectionEnd);
        text.cropByRemovingEmptyChars();
        // The positions belong to the text before the cut, so the search must stop here.
        break;
    }
    return text;
}

String HTMLExportThread::asHTMLText(String text)
{
    // A user text never adds markup: only the line breaks become HTML.
    text = HTMLSourcePage::escapedForHTML(text);
    // The pair goes first, or one "\r\n" would become two breaks.
    text.replace(String("\r\n"), String("<br/>"));
    text.replace(String("\r"), String("<br/>"));
    text.replace(String("\n"), String("<br/>"));
    return text;
}

String HTMLExportThread::findDBValue(HTMLNode* node, String key)
{
    return translateTextValue(rawDBValue(node, key));
}

String HTMLExportThread::rawDBValue(HTMLNode* node, const String& key)
{
    String value;
    // The entry is either a dictionary that names a catalogue field or a plain string. Another
    // type, or no entry, leaves the value empty.
    Object* setting = model->object(key);
    if (setting && setting->typeAsID() == Dictionary::classTypeAsID()) {
        auto* link = static_cast<Dictionary*>(setting);
        String fieldName = link->objectAsString("string", String());
        // The editor's first item, "None" in the interface's language, links no field, even
        // when a field bears that name.
        bool linked = !fieldName.isEmpty() && link->objectAsInt("index", -1) != 0;
        if (linked && library && node && node->file) {
            library->lock(false);
            const std::vector<int>& registered = library->userFieldIDs();
            for (const auto& [id, name] : library->userFieldNames()) {
                // A name alone is not enough: its id must also be registered, and the search goes
                // on past a namesake that is not.
                if (name != fieldName || std::find(registered.begin(), registered.end(), id) == registered.end())
                    continue;
                value = node->file->metadataIDAsString(id);
                // Leaves the loop rather than the method, so that the unlock below is reached.
                break;
            }
            library->unlock(false);
        }
    } else if (setting && setting->typeAsID() == String::classTypeAsID()) {
        value = *static_cast<String*>(setting);
    }
    if (setting)
        setting->release();
    return value;
}

String HTMLExportThread::translatedTerm(const char* term)
{
    // A term the language lacks, or a run without a language, falls back to the term itself.
    String text = currentLanguage ? currentLanguage->objectAsString(term, String(term)) : String(term);
    return HTMLSourcePage::escapedForHTML(text);
}

} // namespace orvel
