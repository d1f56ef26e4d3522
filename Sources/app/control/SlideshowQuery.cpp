/*
 * Registers two commands. "slideshow" reaches the browser's full-screen controller through the
 * running application and reports its mode, with the show's details when there is one. "media"
 * asks the media server for its counts and does not involve the browser.
 */
#include "app/control/SlideshowQuery.h"

#include "app/QFApp.h"
#include "browser/MBFullScreenController.h"
#include "browser/MBFullScreenSlideshowController.h"
#include "browser/MediaBrowser.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/control/ControlCommands.h"

namespace orvel {

namespace {

// Follows the chain from service to application to browser to controller. A missing link, or an
// application that is not a QFApp, becomes null and ends in the same error, so callers get a
// non-null controller.
MBFullScreenController* fullScreenController()
{
    ApplicationService* service = ApplicationService::getApplicationService();
    auto* application = service ? dynamic_cast<QFApp*>(service->application()) : nullptr;
    MediaBrowser* browser = application ? application->mediaBrowser : nullptr;
    if (!browser || !browser->fullScreenController)
        throw ControlError("no browser");
    return browser->fullScreenController;
}

} // namespace

void SlideshowQuery::add()
{
    ControlCommands::add("slideshow", [](const nlohmann::json&) {
        MBFullScreenController* controller = fullScreenController();
        nlohmann::json answer { { "mode", int(controller->mode()) } };
        // Without a slideshow controller the answer holds "mode" alone, so a client has to expect
        // "state", "position" and "count" to be absent.
        if (MBFullScreenSlideshowController* show = controller->slideshowController) {
            answer["state"] = show->state();
            answer["position"] = show->position();
            answer["count"] = show->parameter().urlIDs.size();
        }
        return answer;
    });
    ControlCommands::add("media", [](const nlohmann::json&) {
        MediaServer* server = MediaServer::existingServer();
        if (!server)
            throw ControlError("no media server");
        MediaServer::HeldMediaCounts counts = server->heldMediaCounts();
        return nlohmann::json { { "all", counts.all }, { "large", counts.large } };
    });
}

} // namespace orvel
