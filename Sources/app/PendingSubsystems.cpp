#include "app/PendingSubsystems.h"

namespace orvel {

MBMetadataLayoutEditorController::MBMetadataLayoutEditorController(MediaBrowser* browser, View* pane)
    : m_browser(browser)
    , m_pane(pane)
{
}

MBMetadataLayoutEditorController::~MBMetadataLayoutEditorController() = default;

void MBMetadataLayoutEditorController::refreshMetadataFields() { }

} // namespace orvel
