#pragma once

#include "core/MessageHandler.h"
#include "core/ThreadObject.h"
#include "render/Color.h"
#include "render/SimpleRenderTransform.h"
#include "webexport/HTMLNode.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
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
class HTMLSourcePage;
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
class HTMLExportThread : public ThreadObject, public MessageHandler {
public:
    // Shows the progress window over `rootView` (none when null) and starts the run at once.
    // A null selection exports the built-in test gallery.
    HTMLExportThread(String galleryName, MBHTMLModel* model, RootView* rootView, MediaBrowserLibrary* library,
        bool exportMedia, String destinationFolder, List* selection);
    // A run that is not started: its stages are called one by one by the caller.
    HTMLExportThread(MBHTMLModel* model, MediaBrowserLibrary* library, List* selection);
    ~HTMLExportThread() override;

    void threadEntry() override;
    // The abort button sets `aborted`; main thread.
    void handle(Message*) override;
    // The stage text and the bar at a quarter of `progressStep`.
    void updateProgress(String text);

    // Lower-case, file-system-safe form of a name; see the .cpp for the exact folding.
    static String prepareForFileSystem(String text, bool removeDots);

    // Settings read at the start of the run (gallery folder, languages, template folder).
    void prepareRun();
    // Creates or refreshes the gallery's folders; true when one could not be made.
    bool prepareFolders(String folder);

    // Gallery tree.
    bool buildHTMLNodes();
    void buildHTMLNodesForGroups(HTMLNode& parent, std::vector<MediaBrowserGroup*>* groups);
    HTMLNode* addFileAsNode(HTMLNode& parent, MediaBrowserFile* item, bool asAlternative);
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

    // Pages.
    void generateHTMLPages(String folder, String languageFolder, Dictionary* language);
    void generateMainIndex();
    // The language-choosing script of the entry page.
    String redirectScript();
    void generateCSS();
    // Seams of the page kinds; they write nothing yet.
    virtual void generateClipPage(String path, HTMLNode& node, int level);
    virtual void generateGroupPage(String path, HTMLNode& node, int level);
    // Seam of the media conversion passes: true when they could not start.
    virtual bool startMediaExport(String folder);

    // `folder` + "/" + `name`, without doubling a "/" the folder already ends with.
    static String pathInFolder(const String& folder, const String& name);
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
    void hideProgressWindow();
    // Each language of the list whose code gives a folder name: that name, its dictionary and
    // whether it is enabled, in list order.
    void forEachLanguage(const std::function<void(const String&, Dictionary*, bool)>& visit);
    Canvas* loadCanvas(const String& path);
    void saveCanvas(Canvas* canvas, const String& path);
};

} // namespace orvel
