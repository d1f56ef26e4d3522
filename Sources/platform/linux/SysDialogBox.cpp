/*
 * Turns a request for files or a folder into one modal panel run on the main thread. The
 * constructor stores the arguments, takes a reference on the request itself and registers it as a
 * main-thread periodical. The next tick runs the panel, delivers the answer to the listener,
 * queues the unregistering and gives the reference back.
 */
#include "platform/linux/SysDialogBox.h"

#include "platform/linux/ApplicationService.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "platform/linux/SystemPanel.h"

namespace orvel {

namespace {

// Relies on the constants running from 0 to 3 without a gap. A request of another type sends no
// message, yet its tick still unregisters and releases it.
bool isPanelType(SysDialogBoxType type) { return type >= SysDialogBoxChooseFolder && type <= SysDialogBoxOpenFile; }

SystemPanelResult runSavePanel(const String& title, const String& prompt, const std::vector<String>& fileTypes)
{
    SavePanelOptions options;
    options.title = title;
    options.prompt = prompt;
    options.fileTypes = fileTypes;
    options.canSelectHiddenExtension = true;
    options.canCreateDirectories = true;
    SystemPanelResult answer = SystemPanelRunner::current().runSavePanel(options);
    // A save panel names one file, whatever the runner handed back.
    if (answer.paths.size() > 1)
        answer.paths.resize(1);
    return answer;
}

SystemPanelResult runOpenPanel(
    SysDialogBoxType type, const String& title, const String& prompt, const std::vector<String>& fileTypes)
{
    OpenPanelOptions options;
    options.title = title;
    options.prompt = prompt;
    options.fileTypes = fileTypes;
    // A save request never gets here, so type 0 offers folders alone, type 1 files and folders
    // with multiple selection, and type 3 a single file.
    options.canChooseFiles = type == SysDialogBoxOpenSeveral || type == SysDialogBoxOpenFile;
    options.canChooseDirectories = type != SysDialogBoxOpenFile;
    options.allowsMultipleSelection = type == SysDialogBoxOpenSeveral;
    options.resolvesAliases = true;
    return SystemPanelRunner::current().runOpenPanel(options);
}

} // namespace

SysDialogBox::SysDialogBox(SysDialogBoxType type, Listener* listener, String title, String prompt,
    String identifier, std::vector<String> fileTypes)
    : m_type(type)
    , m_title(std::move(title))
    , m_prompt(std::move(prompt))
    , m_identifier(std::move(identifier))
    , m_fileTypes(std::move(fileTypes))
{
    if (listener)
        registerListener(listener);
    // The request owns itself until its panel has answered.
    retain();
    // Comes last: when another thread creates the request, the main tick may follow at once and
    // needs the listener and the reference in place.
    ApplicationService::registerMainThreadPeriodical(this);
}

SysDialogBox::~SysDialogBox() { ApplicationService::unregisterMainThreadPeriodical(this, true); }

void SysDialogBox::willBeDeleted()
{
    ApplicationService::unregisterMainThreadPeriodical(this, true);
    Broadcaster::willBeDeleted();
}

void SysDialogBox::mainThreadSpendTime()
{
    if (isPanelType(m_type))
        runPanelAndAnswer();
    // Queued, so that the tick now running leaves the set of periodicals untouched.
    ApplicationService::unregisterMainThreadPeriodical(this);
    // Must stay the last statement, as it may delete this object.
    release();
}

void SysDialogBox::runPanelAndAnswer()
{
    SystemPanelResult answer = m_type == SysDialogBoxSave ? runSavePanel(m_title, m_prompt, m_fileTypes)
                                                          : runOpenPanel(m_type, m_title, m_prompt, m_fileTypes);
    auto* message = new SysDialogBoxMessage;
    // Set for a cancelled panel too, so the listener can tell which request ended.
    message->identifier = m_identifier;
    if (answer.result == SystemPanelResult::confirmed) {
        message->ok = true;
        message->paths = std::move(answer.paths);
    }
    broadcast(message);
    // Delivered inside this tick, on the main thread.
    dispatch();
}

} // namespace orvel
