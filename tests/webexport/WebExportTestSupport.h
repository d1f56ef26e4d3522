#pragma once

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/File.h"
#include "webexport/HTMLExportThread.h"
#include "webexport/MBHTMLModel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvel {

// How long a test waits for an export run to end. A run syncs each file it writes to the disk,
// some ninety for a gallery of one picture, and a loaded machine's disk takes up to half a
// second for one; the bound only ends the wait for a run that hangs.
constexpr double exportRunSeconds = 60;

// A data folder of the test's own, a catalogue and a gallery model for runs made without
// starting; what a test adds through these helpers is released with the fixture.
class WebExportFixture {
public:
    WebExportFixture()
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        library = new MediaBrowserLibrary;
        library->retain();
        model = new MBHTMLModel;
        model->retain();
    }
    ~WebExportFixture()
    {
        library->terminate();
        library->release();
        model->release();
    }

    // An item of the catalogue with that URL id, media type and path. A path outside the
    // test's folder is taken inside it ("/p/a.jpg" is home/files/p/a.jpg); its file is made
    // empty when there is none, unless it is to be missing.
    MediaBrowserFile* item(int urlID, int mediaType, const std::string& path, bool present = true)
    {
        std::filesystem::path at = path;
        if (!at.string().starts_with(home.path()))
            at = std::filesystem::path(home / "files") / at.relative_path();
        // Found as the program finds it: a composed path reaches a decomposed name.
        if (present && !File::exists(String(at.c_str()))) {
            std::filesystem::create_directories(at.parent_path());
            std::ofstream { at };
        }
        auto* file = new MediaBrowserFile;
        file->setURL(String(at.c_str()), false);
        file->setURLID(urlID);
        file->mediaType = mediaType;
        file->retain();
        library->items()[urlID] = file;
        return file;
    }

    // A group of `kind` under `parent` (the root when null) holding the given items.
    MediaBrowserGroup* group(const char* name, std::initializer_list<MediaBrowserFile*> items,
        MediaBrowserGroup* parent = nullptr, MediaGroupType kind = GROUP)
    {
        auto* made = new MediaBrowserGroup(library, parent ? parent : library->rootGroup());
        made->name = name;
        made->type = kind;
        for (MediaBrowserFile* file : items) {
            // Counted as the catalogue counts a group's items, so that the group's end uncounts
            // what was counted.
            library->subscribeFile(file, false);
            file->retain();
            made->content[file->cachedURLID()] = file;
        }
        (parent ? parent : library->rootGroup())->appendSubgroup(made);
        return made;
    }

    // A run over the selection, not started; released by the caller.
    HTMLExportThread* run(std::initializer_list<Object*> selected)
    {
        auto* list = new List;
        for (Object* object : selected)
            list->add(object);
        auto* made = new HTMLExportThread(model, library, list);
        made->retain();
        return made;
    }

    // The gallery "Trip" of one group "Day" exported into home/out without its media, run to
    // its end on the test's thread; released by the caller.
    HTMLExportThread* tripRunToItsEnd()
    {
        auto* list = new List;
        list->add(group("Day", { item(1, 2, home / "a.jpg") }));
        auto* made = new HTMLExportThread(model, library, list);
        made->retain();
        made->galleryName = "Trip";
        made->destinationFolder = (home / "out").c_str();
        made->exportMedia = false;
        made->threadEntry();
        return made;
    }

    TemporaryFolder home;
    MediaBrowserLibrary* library;
    MBHTMLModel* model;
};

} // namespace orvel
