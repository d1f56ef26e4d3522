#include "app/RecoveryWarning.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr float firstLineTop = 25;
// Two lines leave the bar where the buttons stand; each further line moves it down.
constexpr int linesAboveTheBar = 2;

} // namespace

RecoveryWarning::RecoveryWarning(const std::vector<String>& lines, MessageHandler* sendHandler, int sendTag)
    : FloatingMessageView(true, 20, 36)
{
    const float extra = lineHeight * float(std::max(0, int(lines.size()) - linesAboveTheBar));
    setFrame({ 60, 82, 680, 238 + extra });
    {
        WriteLockHold hold(boxLock());
        font = GetDefaultFont(DefaultFontLarge);
    }
    float top = firstLineTop;
    for (const String& line : lines) {
        addCaption(line, { 15, top, 600, top + lineHeight - 1 }, nullptr);
        top += lineHeight;
    }
    const float buttonTop = 75 + extra;
    if (sendHandler) {
        addButton(tableText(487), { 300, buttonTop, 560, buttonTop + 20 }, sendHandler, sendTag, false, nullptr);
        addCloseButton(tableText(126), { 200, buttonTop, 280, buttonTop + 20 }, nullptr);
    } else {
        addCloseButton(tableText(410), { 500, buttonTop, 560, buttonTop + 20 }, nullptr);
    }
}

} // namespace orvel
