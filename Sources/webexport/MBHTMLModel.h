#pragma once

#include "core/Dictionary.h"

#include <vector>

namespace orvel {

class List;
class MediaBrowserLibrary;
class RootView;

// A gallery model: the named settings from which an export writes a web gallery (colours and
// page look, footer texts, preview sizes, conversion, metadata fields, shop, publishing
// languages with their translated terms). Every setting is an entry of the dictionary; each
// reader passes its own default for a missing key. A model keeps the dictionary's type, so it
// is stored as a plain dictionary and reads back as one.
//
// The process keeps one list of models, read at start from the models file (or from the
// built-in models when there is none) and written back at quit when it changed. The list
// and `dirty` belong to the main thread; export runs read models from their own threads
// through the dictionary's lock.
class MBHTMLModel : public Dictionary {
public:
    // The size of the previews of a model without one (or whose own was no number): the
    // pictures, the style sheet, the pages and the editor all read the same.
    static constexpr int defaultPreviewWidth = 160;
    static constexpr int defaultPreviewHeight = 120;
    static constexpr const char* defaultPreviewWidthText = "160";
    static constexpr const char* defaultPreviewHeightText = "120";
    static int previewWidth(const Dictionary* model);
    static int previewHeight(const Dictionary* model);

    // The name "Untitled" of the UI language, the default preview size, quality 0.75, the jpg
    // format and the default languages.
    MBHTMLModel();
    ~MBHTMLModel() override;

    // Replaces "languagesList" by English, French and German with their terms; the one of
    // the UI language is enabled.
    virtual void setupDefaultLanguages();
    // "languagesList", retained for the caller; the built-in languages are set up first when
    // the model has no such list.
    List* languages();
    // Starts one export run of this model; the run shows its window over `rootView`, works on
    // its own thread and goes away when it ends.
    virtual void exportHTML(String galleryName, RootView* rootView, MediaBrowserLibrary* library, bool exportMedia,
        String destinationFolder, List* selection);
    // "modelName", or "Untitled" of the UI language.
    String asString() const override;

    // Reads the list. A models file that cannot be read is set aside under another name and
    // kept for the user; the list then starts from the built-in models.
    static void init();
    // Writes the whole list safely (temporary file, sync, rename). False, with `dirty` set
    // again and the reason in `reason` when given, when the file could not be written; true
    // when there is no list.
    static bool writeModels(String* reason = nullptr);
    // Writes the list when it changed, then drops it.
    static void cleanup();

    // The fixed terms the pages print, in table order.
    static std::vector<String> pageTermNames();

    // "HTMLModels.xml" in the application's data folder.
    static String modelsFilePath();

    // The models in display order; null before `init` and after `cleanup`.
    static List* models;
    // Set by every change of the list or of a model; cleared when the list is read or written.
    static bool dirty;

    // What the last `init` could not read, for the user: the message and the file it names.
    struct ReadProblem {
        String message;
        String path;
    };
    static ReadProblem readProblem;
};

} // namespace orvel
