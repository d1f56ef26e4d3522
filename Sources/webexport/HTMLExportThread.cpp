#include "webexport/HTMLExportThread.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/Thread.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/Workspace.h"
#include "ui/FloatingMessageView.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"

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
    releaseNodes(rootNode);
    releaseNodes(groupImageNodes);
    if (progressWindow)
        progressWindow->release();
    for (Object* held : { static_cast<Object*>(model), static_cast<Object*>(library),
             static_cast<Object*>(selection), static_cast<Object*>(languages), static_cast<Object*>(mediaInfo) }) {
        if (held)
            held->release();
    }
}

void HTMLExportThread::generateInputForTestMode()
{
    selection = new List;
    galleryName = tableText(testGalleryNameSlot);
    destinationFolder = appPersistentDataPath();
    destinationFolder.appendPathComponent("temp");
    if (!File::dirExists(destinationFolder))
        File::makeDir(destinationFolder);
    String imagesFolder = applicationPath();
    imagesFolder = imagesFolder.subString(0, imagesFolder.length() - imagesFolder.lastPathComponent().length());
    imagesFolder.appendPathComponent("HTML Models");
    imagesFolder.appendPathComponent("Gallery");
    imagesFolder.appendPathComponent("images");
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
                item->videoCodec = "PNG";
                item->retain();
                subgroup->content[item->urlID()] = item;
            }
            group->appendSubgroup(subgroup);
        }
    }
    selection->retain();
    openWhenDone = true;
}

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

String HTMLExportThread::pathInFolder(const String& folder, const String& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(String("/")))
        return String(folder, name);
    return String(String(folder, String("/")), name);
}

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

void HTMLExportThread::prepareRun()
{
    progressStep = 0;
    indexPageName = "index.html";
    pageExtension = ".html";
    onlineShop = model->objectAsInt("exportOnlineShop", 0) != 0;
    if (languages)
        languages->release();
    languages = nullptr;
    Object* list = model->object("languagesList");
    if (!list || list->typeAsID() != List::classTypeAsID()) {
        if (list)
            list->release();
        model->setupDefaultLanguages();
        list = model->object("languagesList");
    }
    languages = static_cast<List*>(list);

    String application = applicationPath();
    templateFolder = application.subString(0, application.length() - application.lastPathComponent().length());
    templateFolder.appendPathComponent("HTML Models");
    templateFolder.appendPathComponent("Gallery");

    String name = prepareForFileSystem(galleryName.isEmpty() ? String(defaultGalleryName) : galleryName, true);
    // A name that sanitises to nothing would make the chosen folder itself the gallery.
    if (name.isEmpty())
        name = prepareForFileSystem(String(defaultGalleryName), true);
    if (destinationFolder.lastPathComponent() == name) {
        galleryFolder = destinationFolder;
    } else {
        galleryFolder = destinationFolder;
        galleryFolder.appendPathComponent(name);
    }
}

bool HTMLExportThread::prepareFolders(String folder)
{
    bool failed = false;
    auto make = [&](const String& path) {
        if (!File::makeDir(path))
            failed = true;
    };
    auto remake = [&](const String& path) {
        if (File::exists(path))
            File::eraseDeep(path);
        make(path);
    };
    if (!File::exists(folder)) {
        if (!File::makeDir(folder))
            return true;
        for (const char* name : { "previews", "smallpreviews", "media", "css", "images", "javascript" })
            make(pathInFolder(folder, name));
        forEachLanguage([&](const String& languageFolder, Dictionary*, bool enabled) {
            if (enabled)
                make(pathInFolder(folder, languageFolder));
        });
        return failed;
    }
    forEachLanguage([&](const String& languageFolder, Dictionary*, bool enabled) {
        String path = pathInFolder(folder, languageFolder);
        if (File::exists(path))
            File::eraseDeep(path);
        if (enabled)
            make(path);
    });
    if (exportMedia) {
        for (const char* name : { "previews", "smallpreviews", "media" })
            remake(pathInFolder(folder, name));
    }
    for (const char* name : { "css", "images", "javascript" })
        remake(pathInFolder(folder, name));
    return failed;
}

void HTMLExportThread::threadEntry()
{
    prepareRun();
    updateProgress(tableText(preparingFoldersSlot));
    bool failed = prepareFolders(galleryFolder);
    if (failed)
        showErrorMessage(exportErrorTitleSlot, cannotPrepareFoldersSlot);
    progressStep += 1;
    File::copyFile(pathInFolder(templateFolder, "javascript/AC_QuickTime.js"),
        pathInFolder(galleryFolder, "javascript/AC_QuickTime.js"));
    if (!failed)
        updateProgress(tableText(preparingStructureSlot));
    if (!failed && !buildHTMLNodes()) {
        progressStep += 1;
        bool conversionFailed = false;
        if (exportMedia) {
            updateProgress(tableText(convertingFilesSlot));
            conversionFailed = startMediaExport(galleryFolder);
            while (!conversionFailed && !passesDone.load() && !stopRequested())
                Thread::sleep(0.05);
        }
        progressStep += 1;
        prepareColors();
        if (!conversionFailed) {
            generateMainIndex();
            if (!generateImages()) {
                updateProgress(tableText(generatingHTMLSlot));
                forEachLanguage([&](const String& languageFolder, Dictionary* language, bool enabled) {
                    if (enabled)
                        generateHTMLPages(galleryFolder, languageFolder, language);
                });
                progressStep += 1;
            }
        }
    }
    if (openWhenDone)
        ShowURL(pathInFolder(galleryFolder, "index.html"), true);
    if (languages)
        languages->release();
    languages = nullptr;
    hideProgressWindow();
}

bool HTMLExportThread::startMediaExport(String)
{
    // The conversion passes are not part of the run yet: nothing to wait for.
    passesDone = true;
    return false;
}

void HTMLExportThread::generateClipPage(String, HTMLNode&, int) { }

void HTMLExportThread::generateGroupPage(String, HTMLNode&, int) { }

} // namespace orvel
