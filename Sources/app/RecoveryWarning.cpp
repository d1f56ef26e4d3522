#include "app/RecoveryWarning.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/Caption.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr float firstLineTop = 25;
// Two lines leave the bar where the buttons stand; each further line moves it down.
constexpr int linesAboveTheBar = 2;
constexpr float lineWidth = 585;

// The rows the line takes wrapped at the line width, one at least.
int rowsOf(Font* font, const String& line)
{
    if (!font || font->height() <= 0)
        return 1;
    Rectangle wrapped = font->stringRect(line, int32_t(lineWidth), TextWrap::AtWidth, nullptr);
    return std::max(1, int((wrapped.bottom - wrapped.top + float(font->height()) - 1) / float(font->height())));
}

} // namespace

RecoveryWarning::RecoveryWarning(const std::vector<String>& lines, MessageHandler* sendHandler, int sendTag)
    : FloatingMessageView(true, 20, 36)
{
    Font* textFont = GetDefaultFont(DefaultFontLarge);
    // A line longer than the panel is wide, as some translations are, wraps onto the rows below.
    std::vector<int> rows;
    int allRows = 0;
    for (const String& line : lines) {
        rows.push_back(rowsOf(textFont, line));
        allRows += rows.back();
    }
    const float extra = lineHeight * float(std::max(0, allRows - linesAboveTheBar));
    setFrame({ 60, 82, 680, 238 + extra });
    {
        WriteLockHold hold(boxLock());
        font = textFont;
    }
    float top = firstLineTop;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float height = lineHeight * float(rows[i]);
        Caption* caption = addCaption(lines[i], { 15, top, 15 + lineWidth, top + height - 1 }, nullptr);
        if (caption && rows[i] > 1)
            caption->resizeToWrappedText();
        top += height;
    }
    const float buttonTop = 75 + extra;
    if (sendHandler) {
        addButton(tableText(487), { 290, buttonTop, 560, buttonTop + 20 }, sendHandler, sendTag, false, nullptr);
        addCloseButton(tableText(126), { 200, buttonTop, 280, buttonTop + 20 }, nullptr);
    } else {
        addCloseButton(tableText(410), { 500, buttonTop, 560, buttonTop + 20 }, nullptr);
    }
}

std::vector<String> RecoveryWarning::linesAfter(const EditsJournalReplay::Outcome& cameBack)
{
    std::vector<String> lines { tableTextWithAppName(300), tableTextWithAppName(58) };
    String edits = EditsJournalReplay::textFor(cameBack);
    if (!edits.isEmpty())
        lines.push_back(edits);
    return lines;
}

} // namespace orvel
