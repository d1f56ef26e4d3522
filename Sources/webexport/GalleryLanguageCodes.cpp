/*
 * Looks for the first conflict among the folders that language codes turn into and returns it as a
 * sentence for the user. Both public checks run the same pass over a list of codes, one with the
 * codes as stored, the other with one of them replaced.
 */
#include "webexport/GalleryLanguageCodes.h"

#include "core/Dictionary.h"
#include "core/List.h"
#include "core/RetainedValue.h"
#include "webexport/GalleryText.h"
#include "webexport/HTMLExportThread.h"

#include <vector>

namespace orvel {

namespace {

struct Code {
    // Not retained: it only serves to tell one language from another by identity.
    Dictionary* language;
    String code;
};

std::vector<Code> codesOf(List* languages)
{
    std::vector<Code> codes;
    for (int i = 0; languages && i < languages->length(); ++i) {
        RetainedValue entry(languages->objectAtPos(i));
        if (auto* language = entry.as<Dictionary>())
            codes.push_back({ language, language->objectAsString("__lang", String()) });
    }
    return codes;
}

// The reason the codes, in order, do not each name a folder of their own.
String refusalOfCodes(const std::vector<Code>& codes)
{
    for (size_t i = 0; i < codes.size(); ++i) {
        String folder = HTMLExportThread::prepareForFileSystem(codes[i].code, true);
        // A code that folds to nothing names no folder, so several languages may lack one without
        // clashing.
        if (folder.isEmpty())
            continue;
        if (GalleryLanguageCodes::namesGalleryFolder(folder))
            return GalleryText::format(GalleryText::LanguageNamesGalleryFolder, codes[i].code);
        // Comparing with earlier codes only meets each pair once and puts the earlier code first
        // in the message.
        for (size_t j = 0; j < i; ++j) {
            if (HTMLExportThread::prepareForFileSystem(codes[j].code, true) == folder)
                return GalleryText::format(GalleryText::LanguagesShareFolder, codes[j].code, codes[i].code);
        }
    }
    return String();
}

} // namespace

bool GalleryLanguageCodes::namesGalleryFolder(const String& folder)
{
    for (const char* own : { "css", "images", "javascript", "media", "previews", "smallpreviews" }) {
        if (folder == own)
            return true;
    }
    return false;
}

String GalleryLanguageCodes::refusalOf(List* languages) { return refusalOfCodes(codesOf(languages)); }

String GalleryLanguageCodes::refusalOfCode(List* languages, Dictionary* language, const String& code)
{
    std::vector<Code> codes = codesOf(languages);
    // The changed code last, so that the reason names it.
    std::vector<Code> ordered;
    // The language's stored code is left out, so it cannot clash with its own replacement.
    for (const Code& other : codes) {
        if (other.language != language)
            ordered.push_back(other);
    }
    ordered.push_back({ language, code });
    return refusalOfCodes(ordered);
}

} // namespace orvel
