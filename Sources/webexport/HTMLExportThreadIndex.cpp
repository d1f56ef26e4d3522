#include "webexport/HTMLExportThread.h"

#include "core/Dictionary.h"
#include "webexport/GalleryText.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

#include <string>

namespace orvel {

namespace {

String number(int value)
{
    return String(std::to_string(value).c_str());
}

} // namespace

String HTMLExportThread::redirectScript()
{
    // Folder names come from user codes: each reaches the script as escaped string text, and
    // its link as an escaped path segment.
    String codes;
    String links;
    forEachLanguage([&](const String& folder, Dictionary*, bool enabled) {
        if (!enabled)
            return;
        String separator(codes.isEmpty() ? "" : ", ");
        codes = String(String(codes, separator), String(String("\"", HTMLSourcePage::escapedForJavaScript(folder)), "\""));
        String link = HTMLSourcePage::escapedForJavaScript(HTMLSourcePage::escapedForURLPath(folder));
        links = String(String(links, separator), String(String("\"", link), "\""));
    });
    // Without a published language there is no page to send the visitor to.
    if (codes.isEmpty())
        return String();
    // The visitor's languages in the visitor's order of preference: the first that one of the
    // gallery's names exactly, else by its main subtag ("de-CH" finds "de"), chooses; without
    // any, the first published language. No "<" in the text: it stands inside a script element.
    String script("\tvar codes = [<CODES>], links = [<LINKS>];\n"
                  "\tvar wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || \"\"];\n"
                  "\tfunction tag(text) { return String(text).toLowerCase().replace(/_/g, \"-\"); }\n"
                  "\tfunction main(text) { return tag(text).split(\"-\")[0]; }\n"
                  "\tvar chosen = 0;\n"
                  "\tsearch: for (var i = 0; wanted.length > i; i++)\n"
                  "\t\tfor (var pass = 0; 2 > pass; pass++)\n"
                  "\t\t\tfor (var k = 0; codes.length > k; k++)\n"
                  "\t\t\t\tif (pass ? main(wanted[i]) == main(codes[k]) : tag(wanted[i]) == tag(codes[k])) { chosen = k; break search; }\n"
                  "\tthis.location.href = links[chosen] + \"/index.html\";\n");
    script.replace(String("<CODES>"), codes);
    script.replace(String("<LINKS>"), links);
    return script;
}

void HTMLExportThread::generateMainIndex()
{
    String page = templateText("mainIndex.html");
    String script = redirectScript();
    if (script.isEmpty())
        addToReport(GalleryText::text(GalleryText::NoLanguage));
    page.replace(String("<QF_REDIRECT_SCRIPT>"), script);
    writePage(page, pathInFolder(galleryFolder, indexPageName));
}

void HTMLExportThread::generateCSS()
{
    if (!styleSheetPage)
        return;
    String& sheet = *styleSheetPage;
    int border = solidLook ? model->objectAsInt("pageBorderSize", 10) : 0;
    sheet.replace(String("<QF_PAGE_MINWIDTH>"), number(model->objectAsInt("pageWidth", 980)));
    sheet.replace(String("<QF_BORDER_SIZE>"), number(border));
    String begin("<QF_BEGIN_BACKGRADIENT>");
    String end("<QF_END_BACKGRADIENT>");
    if (border != 0 && solidLook) {
        sheet.replace(begin, String());
        sheet.replace(end, String());
    } else {
        String cell;
        HTMLSourcePage::extractCell(sheet, begin, end, cell);
        sheet.replace(begin, String());
        sheet.replace(end, String());
    }
    int width = MBHTMLModel::previewWidth(model);
    sheet.replace(String("<QF_CLIP_IMAGE_WIDTH>"), number(width));
    sheet.replace(String("<QF_CLIP_IMAGE_WIDTH_MIN100>"), number(width > 100 ? width - 100 : width));
    sheet.replace(String("<QF_MAX_WIDTH_BOTTOM_SINGLECLIPDESC>"), width > 256 ? number(width) : String("256"));
    sheet.replace(String("<QF_CLIP_IMAGE_WIDTH_PLUS10>"), number(width + 10));
    bool hasLogo = logoWidth > 0 && logoHeight > 0;
    // The logo's picture is written only when the model has one: without it, nothing names it.
    if (hasLogo)
        HTMLSourcePage::unwrapCell(sheet, "<QF_BEGIN_LOGO_PICTURE>", "<QF_END_LOGO_PICTURE>");
    else
        HTMLSourcePage::dropCell(sheet, "<QF_BEGIN_LOGO_PICTURE>", "<QF_END_LOGO_PICTURE>");
    sheet.replace(String("<QF_HEADER_HEIGHT>"), hasLogo ? number(logoHeight) : String("100"));
    sheet.replace(String("<QF_LOGO_IMAGE_WIDTH>"), number(logoWidth));
    sheet.replace(String("<QF_LOGO_IMAGE_HEIGHT>"), number(logoHeight));
    const std::pair<const char*, const Color*> colours[] = {
        { "<QF_COLOR_BORDER>", &pageBorderColor },
        { "<QF_COLOR_PAGE>", &pageBackgroundColor },
        { "<QF_COLOR_TEXT>", &mainTextColor },
        { "<QF_COLOR_HITEXT>", &highlightTextColor },
        { "<QF_COLOR_SELECTION>", &selectionColor },
        { "<QF_COLOR_TEXT_LIGHT>", &mixedTextColor },
    };
    for (const auto& [token, colour] : colours)
        sheet.replace(String(token), colour->asString(false));
    // Each language makes the same sheet: the file is written once.
    if (writtenStyleSheet && *writtenStyleSheet == sheet)
        return;
    if (writePage(sheet, pathInFolder(galleryFolder, "css/standard.css")))
        writtenStyleSheet = sheet;
}

} // namespace orvel
