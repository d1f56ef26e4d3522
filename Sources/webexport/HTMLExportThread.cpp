/*
 * Runs a gallery export from settings to finished pages. threadEntry calls runStages, which reads
 * the settings, refuses a run whose languages or templates are unusable, claims and refreshes the
 * folders, builds the node tree, converts media and then writes images and pages. The stages hand
 * results on through members such as galleryFolder, languages and rootNode, so prepareRun has to
 * come first and the tree must exist before folder names are given. Between stages shouldStop is
 * tested, which turns true on abort or after the first failed write. Messages gather in report and
 * are shown at the end.
 */
#include "webexport/HTMLExportThread.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/FileSystemPath.h"
#include "core/FolderSyncBatch.h"
#include "core/List.h"
#include "core/Thread.h"
#include "media/MediaServer.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/Workspace.h"
#include "render/Canvas.h"
#include "resources/EmbeddedResources.h"
#include "ui/FloatingMessageView.h"
#include "webexport/GalleryFolderClaim.h"
#include "webexport/GalleryText.h"
#include "webexport/GalleryLanguageCodes.h"
#include "webexport/GalleryModelBounds.h"
#include "webexport/GalleryTheme.h"
#include "webexport/HTMLConvertPass.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

#include <algorithm>

namespace orvel {

namespace {

const char* const defaultGalleryName = "Quillframe Web Export";
constexpr int preparingStructureSlot = 572;
constexpr int convertingFilesSlot = 573;
constexpr int generatingHTMLSlot = 574;
constexpr int preparingFoldersSlot = 575;
constexpr int exportErrorTitleSlot = 576;
constexpr int cannotPrepareFoldersSlot = 579;
constexpr int testGalleryNameSlot = 563;
constexpr int groupSlot = 434;

// Maps one UTF-16 unit to a plain capital: 'e' (0x65) and 'é' (0xE9) both give 'E'. Units outside
// the listed ranges, such as 0xE6, pass through unchanged. prepareForFileSystem lowers the result
// afterwards.
uint16_t foldedLatin1(uint16_t unit)
{
    if (unit >= 'a' && unit <= 'z')
        return unit - 'a' + 'A';
    if (unit >= 0xE0 && unit <= 0xE5)
        return 'A';
    if (unit == 0xE7)
        return 'C';
    if (unit >= 0xE8 && unit <= 0xEB)
        return 'E';
    if (unit >= 0xEC && unit <= 0xEF)
        return 'I';
    if (unit == 0xF0 || (unit >= 0xF2 && unit <= 0xF6))
        return 'O';
    if (unit >= 0xF9 && unit <= 0xFC)
        return 'U';
    if (unit == 0xFD || unit == 0xFF)
        return 'Y';
    if (unit == 0xF1)
        return 'N';
    return unit;
}

} // namespace

// The name and destination are stored before takeArguments because a null selection makes that
// call replace both with the test gallery's own. startThread stays last: the new thread reads
// these members at once, and the window has to exist by then.
HTMLExportThread::HTMLExportThread(String name, MBHTMLModel* exportedModel, RootView* rootView,
    MediaBrowserLibrary* catalogue, bool withMedia, String destination, List* exported)
    : ThreadObject(true)
{
    galleryName = name;
    exportMedia = withMedia;
    destinationFolder = destination;
    takeArguments(exportedModel, catalogue, exported);
    if (rootView)
        initializeUI(rootView);
    startThread();
}

// Leaves galleryName and destinationFolder empty unless the selection is null, so a caller sets
// them before calling prepareRun.
HTMLExportThread::HTMLExportThread(MBHTMLModel* exportedModel, MediaBrowserLibrary* catalogue, List* exported)
    : ThreadObject(false)
{
    takeArguments(exportedModel, catalogue, exported);
}

void HTMLExportThread::takeArguments(MBHTMLModel* exportedModel, MediaBrowserLibrary* catalogue, List* exported)
{
    model = exportedModel;
    library = catalogue;
    selection = exported;
    if (model) {
        model->retain();
        // object() hands over a reference, which is given back below whatever the type. A missing
        // or non-dictionary entry leaves solidLook at its default of true, and so does a
        // dictionary without an index, which reads as 0.
        if (Object* look = model->object("solidColor")) {
            if (look->typeAsID() == Dictionary::classTypeAsID())
                solidLook = static_cast<Dictionary*>(look)->objectAsInt("index", 0) == 0;
            look->release();
        }
    }
    mediaInfo = new Dictionary;
    mediaInfo->retain();
    if (library)
        library->retain();
    if (selection)
        selection->retain();
    else
        generateInputForTestMode();
}

HTMLExportThread::~HTMLExportThread()
{
    // The node trees are let go first, while the model, library and selection they were built from
    // are still held.
    releaseNodes(rootNode);
    releaseNodes(groupImageNodes);
    if (progressWindow)
        progressWindow->release();
    // Members that were never set are null and skipped. languages is already null after
    // threadEntry, but a run driven stage by stage still holds it here.
    for (Object* held : { static_cast<Object*>(model), static_cast<Object*>(library),
             static_cast<Object*>(selection), static_cast<Object*>(languages), static_cast<Object*>(mediaInfo),
             static_cast<Object*>(convertPasses) }) {
        if (held)
            held->release();
    }
}

// Builds three groups of three subgroups with three pictures each: 27 items that share only three
// image files. It overwrites the gallery name and destination, and makes the run open the gallery
// when done.
void HTMLExportThread::generateInputForTestMode()
{
    selection = new List;
    galleryName = tableText(testGalleryNameSlot);
    destinationFolder = appPersistentDataPath();
    destinationFolder.appendPathComponent("temp");
    if (!File::dirExists(destinationFolder))
        File::makeDir(destinationFolder);
    // The test pictures are drawn by the program, into a folder of the data folder.
    String imagesFolder = pathInFolder(destinationFolder, "test-images");
    if (!File::dirExists(imagesFolder))
        File::makeDir(imagesFolder);
    // Without a media server no pictures are drawn, yet the items below are still created.
    // Pictures left by an earlier run are reused.
    MediaServer* server = MediaServer::existingServer();
    for (int n = 1; n <= 3 && server; ++n) {
        String name(("imageTest-" + std::to_string(n) + ".png").c_str());
        if (File::exists(pathInFolder(imagesFolder, name)))
            continue;
        if (Canvas* picture = GalleryTheme::drawPicture(name)) {
            server->saveCanvas(picture, pathInFolder(imagesFolder, name), String("png"), 1.0f);
            picture->release();
        }
    }
    for (const char* letter : { "A", "B", "C" }) {
        auto* group = new MediaBrowserGroup(nullptr, nullptr);
        group->name = String(String(tableText(groupSlot), String(" ")), String(letter));
        selection->add(group);
        for (int k = 1; k <= 3; ++k) {
            auto* subgroup = new MediaBrowserGroup(nullptr, nullptr);
            subgroup->name = String(String(tableText(groupSlot), String(" ")), String(std::to_string(k).c_str()));
            for (int n = 1; n <= 3; ++n) {
                auto* item = new MediaBrowserFile;
                item->mediaType = 2;
                item->setURL(pathInFolder(imagesFolder, ("imageTest-" + std::to_string(n) + ".png").c_str()), false);
                item->width = 548;
                item->height = 448;
                item->setVideoCodec("PNG");
                item->retain();
                subgroup->content[item->urlID()] = item;
            }
            group->appendSubgroup(subgroup);
        }
    }
    // Matches the retain takeArguments puts on a caller's selection, so the destructor can release
    // either kind the same way.
    selection->retain();
    openWhenDone = true;
}

// With dots removed, "My Café: A/B v1.2" becomes "my_cafe_ab_v12". Different texts can end up the
// same, so callers needing distinct names must number them, as assignFolderNames does. The result
// is empty when nothing is left, and callers have to handle that.
String HTMLExportThread::prepareForFileSystem(String text, bool removeDots)
{
    for (const char* removed : { ":", "*" })
        text.replace(String(removed), String());
    text.replace(String(" "), String("_"));
    for (const char* removed : { "[", "]", "&", "/", "\\" })
        text.replace(String(removed), String());
    if (removeDots)
        text.replace(String("."), String());
    std::vector<uint16_t> units(text.units(), text.units() + text.length());
    for (uint16_t& unit : units) {
        unit = foldedLatin1(unit);
        if (unit >= 'A' && unit <= 'Z')
            unit = unit - 'A' + 'a';
    }
    String folded(units.data(), int(units.size()));
    // With dots kept, a name of dots alone would name the folder itself or its parent.
    if (!isSafeFileName(folded) && !folded.isEmpty())
        return String("_");
    return folded;
}

bool HTMLExportThread::isSafeFileName(const String& name)
{
    return !name.isEmpty() && name != "." && name != ".." && name.find(String("/")) < 0;
}

// An empty folder gives the bare name, not a path from the root. A folder ending in "/" is
// accepted because folderOfPath returns that form.
String HTMLExportThread::pathInFolder(const String& folder, const String& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(String("/")))
        return String(folder, name);
    return String(String(folder, String("/")), name);
}

// The reference on each entry is dropped after the visit, so a visitor that keeps the dictionary
// longer must retain it. Entries that are not dictionaries, or whose code folds to an empty name,
// are skipped. Disabled languages are visited too; the visitor decides what to do with them.
void HTMLExportThread::forEachLanguage(const std::function<void(const String&, Dictionary*, bool)>& visit)
{
    if (!languages)
        return;
    for (int i = 0; i < languages->length(); ++i) {
        Object* entry = languages->objectAtPos(i);
        if (!entry)
            continue;
        if (entry->typeAsID() == Dictionary::classTypeAsID()) {
            auto* language = static_cast<Dictionary*>(entry);
            String folder = prepareForFileSystem(language->objectAsString("__lang", String()), true);
            if (!folder.isEmpty())
                visit(folder, language, language->objectAsInt("__enabled", 0) != 0);
        }
        entry->release();
    }
}

// Needs a model. It may be called again: the languages of the previous call are released and the
// per-run state is reset.
void HTMLExportThread::prepareRun()
{
    progressStep = 0;
    writtenStyleSheet.reset();
    indexPageName = "index.html";
    pageExtension = ".html";
    onlineShop = model->objectAsInt("exportOnlineShop", 0) != 0;
    if (languages)
        languages->release();
    languages = nullptr;
    Object* list = model->object("languagesList");
    // A missing list or one of the wrong type is replaced by the defaults, then read back from the
    // model so that this run owns a reference to it like any other.
    if (!list || list->typeAsID() != List::classTypeAsID()) {
        if (list)
            list->release();
        model->setupDefaultLanguages();
        list = model->object("languagesList");
    }
    languages = static_cast<List*>(list);
    // Sizes no export can make in memory are brought into range before any image is made.
    GalleryModelBounds::bound(model);

    templateFolder = GalleryTheme::installedFolder();

    String name = prepareForFileSystem(galleryName.isEmpty() ? String(defaultGalleryName) : galleryName, true);
    // A name that sanitises to nothing would make the chosen folder itself the gallery.
    if (name.isEmpty())
        name = prepareForFileSystem(String(defaultGalleryName), true);
    // Choosing the gallery's own folder again updates it in place. With the name "holiday",
    // "/home/u/holiday" is used as it is, while "/home/u" gives "/home/u/holiday".
    if (destinationFolder.lastPathComponent() == name) {
        galleryFolder = destinationFolder;
    } else {
        galleryFolder = destinationFolder;
        galleryFolder.appendPathComponent(name);
    }
}

// The claim must succeed before anything is erased, because the steps below delete whole folders
// by name and would otherwise destroy files that are not a gallery's. The claim stays held after
// this returns, until threadEntry drops it.
bool HTMLExportThread::prepareFolders(String folder)
{
    if (!folderClaim)
        folderClaim = std::make_unique<GalleryFolderClaim>();
    switch (folderClaim->claim(folder)) {
    case GalleryFolderClaim::Result::Claimed:
        break;
    case GalleryFolderClaim::Result::NotAGallery:
        addToReport(GalleryText::format(GalleryText::NotAGallery, folder));
        return true;
    case GalleryFolderClaim::Result::InUse:
        addToReport(GalleryText::format(GalleryText::FolderInUse, folder));
        return true;
    case GalleryFolderClaim::Result::Failed:
        addToReport(GalleryText::format(GalleryText::CannotMakeFolder, folder));
        return true;
    }
    // A failure is noted and the work goes on, so the report names each folder that could not be
    // made.
    bool failed = false;
    auto make = [&](const String& path) {
        if (!File::dirExists(path) && !File::makeDir(path)) {
            addToReport(GalleryText::format(GalleryText::CannotMakeFolder, path));
            failed = true;
        }
    };
    auto remake = [&](const String& path) {
        if (File::exists(path))
            File::eraseDeep(path);
        make(path);
    };
    // Folders of disabled languages are erased but not made again, so a language that was switched
    // off leaves no old pages behind.
    forEachLanguage([&](const String& languageFolder, Dictionary*, bool enabled) {
        String path = pathInFolder(folder, languageFolder);
        if (File::exists(path))
            File::eraseDeep(path);
        if (enabled)
            make(path);
    });
    // Without media export these folders keep what an earlier run converted, since this run will
    // not produce it again; they are only created when absent.
    for (const char* name : { "previews", "smallpreviews", "media" }) {
        if (exportMedia)
            remake(pathInFolder(folder, name));
        else
            make(pathInFolder(folder, name));
    }
    for (const char* name : { "css", "images", "javascript" })
        remake(pathInFolder(folder, name));
    return failed;
}

// Siblings titled "Trips", "TRIPS" and "Trips 2" become "trips", "trips_2" and "trips_2_2". The
// set of taken names is local to one call, so equal names under different parents are left alone.
// A title with no usable characters becomes "group".
void HTMLExportThread::assignFolderNames(HTMLNode& parent)
{
    std::set<String, StringLess> taken;
    // prepareForFileSystem lowers only part of the alphabet. Comparing names folded further keeps
    // two siblings from sharing a folder where the file system ignores case.
    auto folded = [](const String& name) {
        std::vector<uint16_t> units(name.units(), name.units() + name.length());
        for (uint16_t& unit : units)
            unit = String::foldedUnit(unit);
        return String(units.data(), int(units.size()));
    };
    for (HTMLNode& child : parent.children) {
        if (!child.isGroup)
            continue;
        String base = prepareForFileSystem(child.title, true);
        if (!isSafeFileName(base))
            base = "group";
        String name = base;
        for (int k = 2; taken.count(folded(name)); ++k)
            name = String(String(base, String("_")), String(std::to_string(k).c_str()));
        taken.insert(folded(name));
        child.folderName = name;
        assignFolderNames(child);
    }
}

// An empty template counts as missing. A shop needs its own clip list and single clip pages in
// place of the plain ones, so onlineShop must be set by prepareRun before this is asked.
String HTMLExportThread::missingTemplate() const
{
    const char* const names[] = { "mainIndex.html", "tabIndex.html", "groups.html",
        onlineShop ? "shopmenu.html" : "clips.html", onlineShop ? "singleclipshop.html" : "singleclip.html",
        "css/standard.css" };
    for (const char* name : names) {
        if (templateText(String(name)).isEmpty())
            return String(name);
    }
    return String();
}

String HTMLExportThread::templateText(const String& name) const
{
    // A theme folder is a whole theme: a template it lacks stays missing.
    String text;
    // Only a theme folder that does not exist falls back to the built-in theme.
    if (!templateFolder.isEmpty() && File::dirExists(templateFolder)) {
        text.fillWithUTF8File(pathInFolder(templateFolder, name));
        return text;
    }
    std::string_view builtIn = embeddedResource("gallery/" + name.asCString());
    return String(builtIn.data());
}

bool HTMLExportThread::writePage(const String& text, const String& path)
{
    // After the first failure nothing more is written, so one full disk gives one line in the
    // report rather than one for each page.
    if (writeFailed)
        return false;
    std::string error;
    if (text.writeToFile(path, &error))
        return true;
    writeFailed = true;
    addToReport(GalleryText::format(GalleryText::CannotWrite, path, String(error.c_str())));
    return false;
}

void HTMLExportThread::addToReport(String line)
{
    std::lock_guard<std::mutex> hold(reportLock);
    report.push_back(line);
}

// Returns without waiting for the run to end. The stages notice the flag at their next shouldStop,
// while a conversion in progress has to be told through its own flag. The lock covers both the
// null test and the use of runningConverter.
void HTMLExportThread::abort()
{
    aborted = true;
    std::lock_guard<std::recursive_mutex> hold(converterLock);
    if (runningConverter)
        runningConverter->aborted = true;
}

void HTMLExportThread::threadEntry()
{
    // runStages returns from many places; the closing work stands here so that each of those paths
    // reaches it.
    runStages();
    if (aborted.load())
        addToReport(GalleryText::text(GalleryText::Stopped));
    // The gallery is released before it is opened or the report is shown, so another run can use
    // the folder while the user reads.
    folderClaim.reset();
    if (openWhenDone && !aborted.load() && !writeFailed)
        ShowURL(pathInFolder(galleryFolder, "index.html"), true);
    if (languages)
        languages->release();
    languages = nullptr;
    showReport();
    // The last thing the run does with the window tree: callers wait for the window to hide.
    hideProgressWindow();
}

void HTMLExportThread::runStages()
{
    prepareRun();
    // What would make a broken gallery ends the run before any folder is touched.
    String refusal = GalleryLanguageCodes::refusalOf(languages);
    if (refusal.isEmpty()) {
        String missing = missingTemplate();
        if (!missing.isEmpty())
            refusal = GalleryText::format(GalleryText::TemplateMissing, missing);
    }
    if (!refusal.isEmpty()) {
        addToReport(refusal);
        openWhenDone = false;
        return;
    }
    updateProgress(tableText(preparingFoldersSlot));
    // A gallery is read once it is whole: its many files are synced one by one, and each of
    // its folders once at the end.
    FolderSyncBatch folderSyncs(stringToPOSIX(galleryFolder));
    if (prepareFolders(galleryFolder)) {
        showErrorMessage(exportErrorTitleSlot, cannotPrepareFoldersSlot);
        return;
    }
    // One of four such steps; each moves the bar by a quarter, and the last one fills it. The
    // media step counts even when no media is exported.
    progressStep += 1;
    // Must follow prepareFolders, which empties the javascript folder.
    writePage(templateText("javascript/AC_QuickTime.js"), pathInFolder(galleryFolder, "javascript/AC_QuickTime.js"));
    updateProgress(tableText(preparingStructureSlot));
    // buildHTMLNodes, like startMediaExport and generateImages, returns true when the run should
    // end.
    if (shouldStop() || buildHTMLNodes())
        return;
    reportLeftOut();
    assignFolderNames(rootNode);
    progressStep += 1;
    if (exportMedia) {
        updateProgress(tableText(convertingFilesSlot));
        if (startMediaExport(galleryFolder))
            return;
        // The loop does not test for an abort: whatever ends the passes has to set passesDone then
        // too, or the run waits here forever. Going on earlier would leave a converter working on
        // data this run is about to use.
        while (!passesDone.load())
            Thread::sleep(0.05);
        if (shouldStop())
            return;
        // Comes after the passes because it fills in only the previews they did not write.
        fillMissingPreviews();
    }
    progressStep += 1;
    prepareColors();
    if (shouldStop())
        return;
    generateMainIndex();
    if (shouldStop() || generateImages())
        return;
    updateProgress(tableText(generatingHTMLSlot));
    forEachLanguage([&](const String& languageFolder, Dictionary* language, bool enabled) {
        // forEachLanguage cannot be broken off, so the stop test is made for each language.
        if (enabled && !shouldStop())
            generateHTMLPages(galleryFolder, languageFolder, language);
    });
    progressStep += 1;
}

// A page two folders below the gallery root gets "../../", which put before "css/standard.css"
// reaches the shared style sheet.
String HTMLExportThread::upLevels(int count)
{
    String up;
    for (int i = 0; i < count; ++i)
        up += "../";
    return up;
}

String HTMLExportThread::stemOf(const String& name)
{
    return name.withoutPathExtension();
}

} // namespace orvel
