#pragma once

#include "WebExportTestSupport.h"

#include "media/FreeImageTestSupport.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "webexport/GallerySources.h"
#include "webexport/MBHTMLModelEditController.h"
#include "webexport/MBHTMLModelExportController.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace orvel {

// Exports the whole catalogue it was given.
class WholeCatalogue : public GallerySources {
public:
    explicit WholeCatalogue(MediaBrowserLibrary* library)
        : library(library)
    {
    }
    MediaBrowserLibrary* currentCatalogue() override
    {
        library->retain();
        return library;
    }
    std::vector<MediaBrowserGroup*> selectedGroups() override { return {}; }
    std::vector<MediaBrowserFile*> gridFiles(bool) override { return {}; }
    MediaBrowserLibrary* library;
};

// The report a control sends when the user changes it.
inline void press(MessageHandler* handler, Control* control)
{
    ControlMessage report(ControlValueChanged, control);
    handler->handle(&report);
}

// The export run's window, shown over `root` besides the dialogs `besides`, has come and gone.
inline bool runEnded(RootView* root, std::initializer_list<View*> besides)
{
    for (View* view : root->subViews()) {
        if (std::find(besides.begin(), besides.end(), view) == besides.end()
            && dynamic_cast<FloatingMessageView*>(view) && !dynamic_cast<FloatingQuickMessageView*>(view))
            return !view->isVisible();
    }
    return false;
}

// Whether a message window (a refusal, a failure) is shown over `root`.
inline bool messageShown(RootView* root)
{
    for (View* view : root->subViews()) {
        if (dynamic_cast<FloatingQuickMessageView*>(view) && view->isVisible())
            return true;
    }
    return false;
}

// The image service, the model list of a data folder of the test's own, a catalogue, a root
// view and the model editor over it; the export dialog is the test's to make.
class ModelEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        images.start();
        MBHTMLModel::init();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1200, 800 });
        editor = MBHTMLModelEditController::sharedController();
    }
    void TearDown() override
    {
        editor->hide();
        editor->window()->unlink();
        dialog.reset();
        root->release();
        MBHTMLModel::dirty = false;
        MBHTMLModel::cleanup();
    }

    FreeImageServerFixture images;
    WebExportFixture f;
    WholeCatalogue sources { f.library };
    RootView* root { nullptr };
    MBHTMLModelEditController* editor { nullptr };
    std::unique_ptr<MBHTMLModelExportController> dialog;
};

} // namespace orvel
