/*
 * Shows the state of the export: a progress window with an abort button, short error messages and
 * the closing report. initializeUI has to come first, because the other methods reach the root
 * view through progressWindow and do nothing visible without it. A press on the button comes back
 * through handle, while updateProgress moves the bar by the current step.
 */
#include "webexport/HTMLExportThread.h"

#include "platform/linux/Language.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/ProgressBar.h"
#include "ui/RootView.h"
#include "webexport/TranslatedText.h"
#include "webexport/GalleryText.h"

namespace orvel {

namespace {

constexpr float windowWidth = 527;
constexpr float windowHeight = 196;
constexpr int abortTag = -103;

} // namespace

void HTMLExportThread::initializeUI(RootView* rootView)
{
    auto* window = new FloatingMessageView(false, 20, 36);
    // The member keeps using the window after it is hidden, so it holds a reference.
    window->retain();
    progressWindow = window;
    Rectangle area = rootView->frame();
    // Centres the window in the root view: an area 1000 wide puts the left edge at 500 - 263.5 =
    // 236.5.
    float left = float(area.right - area.left) / 2 - windowWidth / 2;
    float top = float(area.bottom - area.top) / 2 - windowHeight / 2;
    window->setFrame({ left, top, left + windowWidth, top + windowHeight });
    setTranslatedCaption(window, { "Exporting HTML...", "Exportation HTML...", "HTML exportieren..." });

    Caption* heading = window->addCaption(String(), { 0, 35, 478, 48 }, nullptr);
    setTranslatedCaption(heading, { "Exporting HTML Model...", "Exportation du modèle HTML...", "HTML Modell exportieren..." });
    progressMessage = window->addCaption(String(), { 11, 78, 467, 98 }, nullptr);
    progressBar = new ProgressBar;
    progressBar->setDoubleValue(0, 0, false);
    progressBar->setFrame({ 13, 59, 466, 72 });
    progressBar->link(window->contentView);
    abortButton = window->addButton(String("Abort"), { 368, 114, 468, 134 }, this, abortTag, false, nullptr);
    setTranslatedCaption(abortButton, { "Abort", "Annuler", "Abbrechen" });

    window->link(rootView);
    rootView->setFirstResponder(window);
    window->moveToFront();
    window->setVisible(true);
}

void HTMLExportThread::handle(Message* message)
{
    if (!message || message->id() != ControlMessage::controlActionID)
        return;
    auto* report = dynamic_cast<ControlMessage*>(message);
    // The test for a control keeps a message without one from matching an abortButton that is
    // still null. The local report is the message and hides the member of the same name.
    if (report && report->control && report->control == static_cast<Control*>(abortButton)) {
        abort();
        // Only the text: the bar's stage count belongs to the run's thread.
        if (progressMessage)
            progressMessage->setCaption(GalleryText::text(GalleryText::Stopped), orvel_LanguageAny);
    }
}

void HTMLExportThread::updateProgress(String text)
{
    if (progressMessage)
        progressMessage->setCaption(text, orvel_LanguageAny);
    // Four steps fill the bar, so step 3 stands at 0.75. The step itself is advanced by the
    // caller.
    if (progressBar)
        progressBar->setDoubleValue(0.25 * progressStep, 0, true);
}

// The two slots are looked up through tableText. Without a window or a root view the message is
// dropped.
void HTMLExportThread::showErrorMessage(int titleSlot, int textSlot)
{
    if (!progressWindow)
        return;
    if (RootView* root = progressWindow->rootView())
        new FloatingQuickMessageView(tableText(titleSlot), tableText(textSlot), root);
}

void HTMLExportThread::hideProgressWindow()
{
    // The pointer is kept, since showErrorMessage and showReport still get the root view from it.
    if (progressWindow)
        progressWindow->setVisible(false);
}

} // namespace orvel

namespace orvel {

String HTMLExportThread::reportText(const std::vector<String>& lines)
{
    // A notice taller than the window would hide its Ok button: the lines beyond are counted.
    constexpr size_t linesShown = 20;
    String text;
    for (size_t i = 0; i < lines.size() && i < linesShown; ++i) {
        // The break goes in front of a line once there is text, so the notice does not start with
        // an empty line.
        if (!text.isEmpty())
            text += "\n";
        text = String(text, lines[i]);
    }
    // With 25 lines, 20 are shown and the last line counts the other 5.
    if (lines.size() > linesShown) {
        text += "\n";
        text = String(text, GalleryText::format(GalleryText::AndMore, String(std::to_string(lines.size() - linesShown).c_str())));
    }
    return text;
}

void HTMLExportThread::showReport()
{
    // Held while the lines are read and joined, so that the report cannot change halfway under a
    // writer that takes the same lock.
    std::lock_guard<std::mutex> hold(reportLock);
    if (report.empty() || !progressWindow)
        return;
    RootView* root = progressWindow->rootView();
    if (!root)
        return;
    new FloatingQuickMessageView(GalleryText::text(GalleryText::ReportTitle), reportText(report), root);
}

} // namespace orvel
