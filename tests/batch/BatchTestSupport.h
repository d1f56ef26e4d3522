#pragma once

#include "catalog/CatalogTestSupport.h"
#include "core/FileSystemPath.h"
#include "media/Eventually.h"
#include "platform/TemporaryFolder.h"

#include "batch/FileListMessageController.h"
#include "batch/MBBatchJob.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "core/Thread.h"
#include "media/MediaServer.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "ui/Control.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/mount.h>

namespace orvel {

// A catalogue of files in a temporary folder, a window's root view for the job windows, and
// the media server the moves report to.
class BatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        MediaServer::cleanup();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
        catalogue = newCatalogue("Batch");
    }

    void TearDown() override
    {
        for (MBBatchJob* job : held)
            job->release();
        if (selection)
            selection->release();
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        // Ended here, not by the deletion thread: that one would still be unregistering it from
        // the media server's preview cache while the server below is deleted.
        catalogue->terminate();
        catalogue->release();
        MediaBrowserLibrary::terminateAll();
        MediaServer::cleanup();
    }

    // A file of the folder with the given content, and the path.
    std::string file(const std::string& name, const std::string& bytes = "pixels")
    {
        std::string path = files / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeText(path, bytes);
        return path;
    }
    std::string folder(const std::string& name)
    {
        std::string path = files / name;
        std::filesystem::create_directories(path);
        return path;
    }

    // The catalogue's item for a path (its bytes as the system takes them), with a recorded size.
    MediaBrowserFile* item(const std::string& path, long long size = 10)
    {
        auto* offered = new MediaBrowserFile;
        offered->setURL(decodeFileSystemName(path), false);
        MediaBrowserFile* held = catalogue->subscribeFile(offered, false);
        if (held != offered)
            deleteObject(offered);
        held->fileSize = size;
        return held;
    }
    List& listOf(std::vector<MediaBrowserFile*> items)
    {
        selection = new List;
        selection->retain();
        for (MediaBrowserFile* entry : items)
            selection->add(entry);
        return *selection;
    }

    // Hands the job the folder dialog's answer, as the panel would.
    static void answer(MBBatchJob* job, bool ok, std::vector<String> paths)
    {
        SysDialogBoxMessage reply;
        reply.ok = ok;
        reply.paths = std::move(paths);
        job->handle(&reply);
    }

    static bool inTree(View* view)
    {
        ReadLockHold hold(View::structLock());
        return view->superView() != nullptr;
    }

    // Starts the job on `destination` and waits for its end; the job is held by the test.
    void run(MBBatchJob* job, const std::string& destination)
    {
        job->retain();
        held.push_back(job);
        answer(job, true, { String(destination.c_str()) });
        ASSERT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
    }

    // The paths the report lists; empty when no report is shown.
    std::vector<std::string> reported()
    {
        ReadLockHold hold(View::structLock());
        for (View* view : root->subViews()) {
            if (auto* report = dynamic_cast<FileListMessageController*>(view)) {
                std::vector<std::string> paths;
                for (const String& path : report->paths())
                    paths.push_back(path.asCString());
                return paths;
            }
        }
        return { };
    }

    // The rows of the report on show as the user reads them: name, reason, path.
    std::vector<std::string> reportRows()
    {
        ReadLockHold hold(View::structLock());
        std::vector<std::string> rows;
        for (View* view : root->subViews()) {
            auto* report = dynamic_cast<FileListMessageController*>(view);
            for (int i = 0; report && i < report->nObjects(nullptr); ++i) {
                Object* row = report->object(nullptr, i);
                rows.push_back(row->asString().asCString());
                row->release();
            }
        }
        return rows;
    }

    // The text of the quick message box on show; empty when there is none.
    std::string quickMessage()
    {
        ReadLockHold hold(View::structLock());
        for (View* view : root->subViews()) {
            auto* box = dynamic_cast<FloatingQuickMessageView*>(view);
            for (View* inner : box ? box->contentView->subViews() : std::list<View*> { })
                if (auto* caption = dynamic_cast<Caption*>(inner))
                    return caption->caption().asCString();
        }
        return { };
    }

    // A completed click: the button's report to its handler.
    static void press(Control* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->messageHandler, nullptr);
        ControlMessage report(ControlValueChanged, control);
        control->messageHandler->handle(&report);
    }

    // A small file system of its own, read-only when asked; false where mounting is refused.
    bool mountOwnFileSystem(const std::string& name, bool readOnly)
    {
        if (!home.mountSmallFileSystem(name, "1m"))
            return false;
        return !readOnly || mount(nullptr, (home / name).c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    TemporaryFolder home;
    TemporaryFolder files;
    RootView* root { nullptr };
    MediaBrowserLibrary* catalogue { nullptr };
    List* selection { nullptr };
    std::vector<MBBatchJob*> held;
};

} // namespace orvel
