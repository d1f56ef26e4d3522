#pragma once

#include "batch/MBBatchMediaConverterChangesHandler.h"
#include "core/MessageHandler.h"
#include "core/ThreadObject.h"
#include "render/Color.h"
#include "render/SimpleRenderTransform.h"
#include "webexport/HTMLNode.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace orvel {

class Button;
class Canvas;
class Caption;
class FloatingMessageView;
class ProgressBar;
class RootView;
class Dictionary;
class GalleryFolderClaim;
class HTMLConvertPass;
class HTMLSourcePage;
class MBBatchMediaConverter;
class List;
class MBHTMLModel;
class MediaBrowserFile;
class MediaBrowserGroup;
class MediaBrowserLibrary;

// One export run: writes one web gallery from a gallery model and a selection of a catalogue
// (the catalogue itself, some groups or some items) on a thread of its own, so the main
// thread never waits. The run retains itself while its thread runs.
//
// The stages are public so that a caller may drive a run that was made without starting.
class HTMLExportThread : public ThreadObject, public MessageHandler, public MBBatchMediaConverterChangesHandler {
public:
    // Shows the progress window over `rootView` (none when null) and starts the run at once.
    // A null selection exports the built-in test gallery.
    HTMLExportThread(String galleryName, MBHTMLModel* model, RootView* rootView, MediaBrowserLibrary* library,
        bool exportMedia, String destinationFolder, List* selection);
    // A run that is not started: its stages are called one by one by the caller.
    HTMLExportThread(MBHTMLModel* model, MediaBrowserLibrary* library, List* selection);
    ~HTMLExportThread() override;

    void threadEntry() override;
    // The abort button sets `aborted` and stops the conversion run that is going on; main
    // thread.
    void handle(Message*) override;
    // What the abort button does, for callers without the window.
    void abort();
    // The stage text and the bar at a quarter of `progressStep`.
    void updateProgress(String text);

    // Lower-case, file-system-safe form of a name; see the .cpp for the exact folding.
    static String prepareForFileSystem(String text, bool removeDots);

    // Settings read at the start of the run (gallery folder, languages, template folder).
    void prepareRun();
    // Creates or refreshes the gallery's folders; true when one could not be made. A folder
    // that exists is only cleared when an earlier export marked it as a gallery.
    bool prepareFolders(String folder);
    // Gives every group node a folder name unique among its siblings, case aside, never empty.
    static void assignFolderNames(HTMLNode& parent);

    // Gallery tree.
    bool buildHTMLNodes();
    void buildHTMLNodesForGroups(HTMLNode& parent, std::vector<MediaBrowserGroup*>* groups);
    HTMLNode* addFileAsNode(HTMLNode& parent, MediaBrowserFile* item, bool asAlternative);
    // Remembers, once per file, a selected item that a gallery cannot show, or whose file is
    // no longer where it was.
    void noteLeftOut(MediaBrowserFile* item);
    void noteMissing(MediaBrowserFile* item);
    // Names the items left out in the report, the first ones by name.
    void reportLeftOut();
    // The end notice's text: the report's lines, the first twenty of them and a count of the rest.
    static String reportText(const std::vector<String>& lines);
    static void findGroupInfo(HTMLNode* node, HTMLNode*& firstClip, int& groupCount, int& clipCount);
    static void releaseNodes(HTMLNode& node);

    // Theme.
    void prepareColors();
    bool generateImages();
    bool copyImageModulate(String source, String target, Color color, String& sourceFolder, String& targetFolder,
        Color* firstMarker, bool firstMarkerOnLastRow, SimpleRenderTransform transform, Color* secondMarker,
        bool secondMarkerOnLastRow);
    bool copyImageModulate(std::vector<std::pair<String, Color>>& layers, Color base, String target,
        String& sourceFolder, String& targetFolder);
    bool copyImage(String source, String target, String& sourceFolder, String& targetFolder);

    // The template's text: the file of the theme folder when there is one, else the built-in
    // theme's; empty when neither has it.
    String templateText(const String& name) const;
    // The first page template the theme lacks (or holds empty); empty when it has them all.
    String missingTemplate() const;

    // Pages.
    void generateHTMLPages(String folder, String languageFolder, Dictionary* language);
    void generateMainIndex();
    // The language-choosing script of the entry page.
    String redirectScript();
    void generateCSS();
    // The page kinds; each writes its page and the pages below it.
    virtual void generateClipPage(String path, HTMLNode& node, int level);
    virtual void generateGroupPage(String path, HTMLNode& node, int level);
    void generateMediaPage(String path, HTMLNode* clip, int level, int index, int count, String previousPage,
        String nextPage);
    // Size and kind of a converted file: from `mediaInfo`, else from the medium's preview,
    // waited for at most `previewWait` seconds.
    bool findMediaWidthHeightWithDict(String path, int& width, int& height, int& type);

    // Fragments of every page.
    void generateGeneratePath(HTMLSourcePage* source, String& page, bool mediaPage, String lastName);
    void generateGenerateTabs(HTMLSourcePage* source, String& page, bool mediaPage);
    void generateLanguageLinks(HTMLSourcePage* source, String& page, int level, String pageName);
    void generateGenerateLogo(HTMLSourcePage* source, String& page, bool mediaPage);

    // The current language's part of a user text, escaped for HTML, line breaks as "<br/>".
    String translateTextValue(String text);
    // The current language's section of a text, trimmed; the whole text when none matches.
    String languageSection(String text);
    // Text as HTML: escaped, line breaks as "<br/>".
    static String asHTMLText(String text);
    // The setting's text or field value, as stored.
    String rawDBValue(HTMLNode* node, const String& key);
    // The model setting `key` for the node: typed text, or the value of the user metadata
    // field it names; through translateTextValue.
    String findDBValue(HTMLNode* node, String key);
    // The current language's translation of a fixed page term, escaped; the term itself when
    // the language has none.
    String translatedTerm(const char* term);

    // Shop.
    void generateShopBaseValues(String& page, HTMLNode* node, bool longDescription);
    void generateShopCheckout(String& page);
    // The payment service's host name; a setting of the export.
    String paymentHost { "www.paypal.com" };

    // Media conversion passes: true when they could not start.
    virtual bool startMediaExport(String folder);
    void launchNextConvertPass();
    // A picture for every clip and alternative image whose preview the passes did not write.
    void fillMissingPreviews();
    void mediaConverterDone(MBBatchMediaConverter* converter) override;

    // Writes a page; the first failure is kept, named in the report, and ends the run.
    bool writePage(const String& text, const String& path);
    // A line of the run's report, shown when the run ends.
    void addToReport(String line);
    bool shouldStop() const { return aborted.load() || writeFailed; }

    // `folder` + "/" + `name`, without doubling a "/" the folder already ends with.
    static String pathInFolder(const String& folder, const String& name);
    // "../" `count` times; empty for 0 or less.
    static String upLevels(int count);
    // The export name without its extension: the text before its last ".".
    static String stemOf(const String& name);
    // The name is safe to join to a folder of the gallery: no separator, not "." nor "..".
    static bool isSafeFileName(const String& name);

    // Run state, read by the stages.
    MBHTMLModel* model { nullptr };
    MediaBrowserLibrary* library { nullptr };
    List* selection { nullptr };
    List* languages { nullptr };
    bool solidLook { true };
    bool exportMedia { true };
    bool useTabs { false };
    bool onlineShop { false };
    bool openWhenDone { false };
    int logoWidth { 0 };
    int logoHeight { 0 };
    String destinationFolder;
    String galleryFolder;
    String galleryName;
    String indexPageName { "index.html" };
    String pageExtension { ".html" };
    String templateFolder;
    HTMLNode* currentFirstLevelNode { nullptr };
    // Seconds a page waits for a medium's preview before it uses the fallback size.
    double previewWait { 10.0 };

    // Lines shown to the user at the end of the run: aborts, write failures, fallbacks.
    std::vector<String> report;
    std::mutex reportLock;
    bool writeFailed { false };
    // The style sheet as this run last wrote it.
    std::optional<String> writtenStyleSheet;
    // Held while the run writes into its gallery folder: refuses a second run there.
    std::unique_ptr<GalleryFolderClaim> folderClaim;

    std::set<String, StringLess> usedNames;
    std::set<String, StringLess> usedAlternativeNames;
    std::map<String, String, StringLess> convertedNames;
    std::map<String, HTMLNode*, StringLess> nodesByName;
    std::map<String, HTMLNode*, StringLess> alternativeNodesByName;
    HTMLNode rootNode;
    HTMLNode groupImageNodes;

    std::unique_ptr<HTMLSourcePage> clipsPage;
    std::unique_ptr<HTMLSourcePage> groupsPage;
    std::unique_ptr<HTMLSourcePage> singleClipPage;
    std::unique_ptr<HTMLSourcePage> styleSheetPage;
    std::unique_ptr<HTMLSourcePage> tabIndexPage;

    Color frameColor;
    Color pageBorderColor;
    Color pageBackgroundColor;
    Color mainTextColor;
    Color highlightTextColor;
    Color selectionColor;
    Color mixedTextColor;

    std::vector<String> pathNames;
    std::vector<String> pathTitles;
    Dictionary* currentLanguage { nullptr };
    String currentLanguageFolder;

    List* convertPasses { nullptr };
    std::atomic<int> nextPassIndex { 0 };
    // The conversion run going on, to stop it on abort; null between runs.
    MBBatchMediaConverter* runningConverter { nullptr };
    int finishedConverters { 0 };
    std::recursive_mutex converterLock;
    // Export names of movies linked as their original files.
    std::set<String, StringLess> originalMovies;
    // The selected items that are neither pictures nor movies: their URLs, and their file
    // names in the order met.
    std::set<String, StringLess> leftOutURLs;
    std::vector<String> leftOutNames;
    // The items whose files are gone, the same way.
    std::set<String, StringLess> missingURLs;
    std::vector<String> missingNames;
    std::atomic<bool> passesDone { false };
    std::atomic<bool> aborted { false };
    // Converted file path -> its size and type; retained.
    Dictionary* mediaInfo { nullptr };
    double progressStep { 0 };
    // The progress window (one reference) and its parts, which its view tree owns.
    FloatingMessageView* progressWindow { nullptr };
    Button* abortButton { nullptr };
    Caption* progressMessage { nullptr };
    ProgressBar* progressBar { nullptr };

private:
    void takeArguments(MBHTMLModel* model, MediaBrowserLibrary* library, List* selection);
    void generateInputForTestMode();
    void initializeUI(RootView* rootView);
    void showErrorMessage(int titleSlot, int textSlot);
    void showReport();
    void runStages();
    String listValueForClip(HTMLNode* clip, int fieldID);
    String fieldLabel(int fieldID);
    // The metadata field ids of a model list, in order; none when the model has no list.
    std::vector<int> metadataFieldList(const char* key);
    static String folderOfPath(const String& path);
    void fillClipMetadata(String& copy, HTMLNode* clip, bool labels);
    String groupCountText(int groups, int clips);
    void generateGroupChild(HTMLNode& child, const String& folder, int level);
    HTMLConvertPass* previewPass(std::map<String, HTMLNode*, StringLess>& nodes, const char* folderName,
        int width, int height, std::map<String, HTMLNode*, StringLess>& all);
    String addMovieSave(HTMLConvertPass* pass);
    HTMLConvertPass* mediaPass(int mediaType, const char* prefix, std::map<String, HTMLNode*, StringLess>& all,
        std::vector<String>& copyFailures);
    void hideProgressWindow();
    // Each language of the list whose code gives a folder name: that name, its dictionary and
    // whether it is enabled, in list order.
    void forEachLanguage(const std::function<void(const String&, Dictionary*, bool)>& visit);
    Canvas* loadCanvas(const String& path);
    void saveCanvas(Canvas* canvas, const String& path);
};

} // namespace orvel
