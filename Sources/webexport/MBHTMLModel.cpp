#include "webexport/MBHTMLModel.h"

#include "core/Data.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/UnreadableFile.h"
#include "resources/EmbeddedResources.h"
#include "webexport/GalleryModelBounds.h"
#include "webexport/GalleryText.h"
#include "webexport/HTMLExportThread.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace orvel {

List* MBHTMLModel::models = nullptr;
bool MBHTMLModel::dirty = false;
MBHTMLModel::ReadProblem MBHTMLModel::readProblem;

namespace {

constexpr int untitledSlot = 407;

// Set when a models file that could not be read could not be moved aside either: it is then
// never written over.
bool modelsFileMustBeKept = false;

// The fixed page terms and their English, French and German texts, in the order they are set.
struct PageTerm {
    const char* term;
    const char* texts[3];
};

constexpr PageTerm pageTerms[] = {
    { "group", { "group", "groupe", "Gruppe" } },
    { "groups", { "groups", "groupes", "Gruppen" } },
    { "element", { "element", "élément", "Element" } },
    { "elements", { "elements", "éléments", "Elemente" } },
    { "next", { "next", "prochain", "zum nächsten" } },
    { "previous", { "previous", "précédent", "zurück" } },
    { "back to group", { "show all", "tout montrer", "zurück zur Gruppe" } },
    { "Price", { "Price", "Prix", "Preis" } },
    { "Quantity", { "Quantity", "Quantité", "Menge" } },
    { "Detail", { "Details", "Détail", "Details" } },
    { "Add to cart", { "Add to cart", "Ajouter au panier", "Zum Einkaufswagen hinzufügen" } },
    { "Proceed to checkout", { "Proceed to checkout", "Passer la commande", "zur Kasse gehen" } },
    { "Option", { "Options", "Options", "Optionen" } },
};

constexpr const char* languageCodes[] = { "en", "fr", "de" };

Dictionary* newLanguage(int index, bool enabled)
{
    auto* language = new Dictionary;
    language->setObject("__lang", new String(languageCodes[index]));
    language->setObject("__enabled", new Integer(enabled ? 1 : 0));
    for (const PageTerm& term : pageTerms)
        language->setObject(term.term, new String(term.texts[index]));
    return language;
}

// A whole document ends with the closing root element; the reader takes a document cut short
// for the elements before the cut, and saving those would lose the rest.
bool endsWithClosingRoot(const Data& text)
{
    static const std::string closing = "</OrvelStruct>";
    long long end = text.size();
    while (end > 0 && isspace(text.bytes()[end - 1]))
        --end;
    return end >= (long long)closing.size()
        && memcmp(text.bytes() + end - closing.size(), closing.data(), closing.size()) == 0;
}

// The list held by the whole file, or null when it holds something else or is cut short.
List* listInFile(const String& path)
{
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return nullptr;
    Data text;
    text.setSize(file.size());
    bool complete = file.read(text.bytes(), text.size()) == text.size();
    file.close();
    if (!complete || !endsWithClosingRoot(text))
        return nullptr;
    Object* object = text.readObject();
    auto* list = dynamic_cast<List*>(object);
    if (object && !list)
        deleteObject(object);
    return list;
}

List* builtInList()
{
    // "Black (Outlined)", "White (Outlined)" and "Grey (Solid)", with French as their one
    // published language, in the framework's XML object form.
    std::string_view xml = embeddedResource("webexport/DefaultModels.xml");
    Data text(xml.data(), (long long)xml.size(), true);
    Object* object = text.readObject();
    auto* list = dynamic_cast<List*>(object);
    if (object && !list)
        deleteObject(object);
    return list;
}

// Keeps a models file that cannot be read, so that the user's models are never replaced by
// the built-in ones without a copy.
void keepUnreadableModelsFile(const String& path)
{
    String aside;
    if (moveUnreadableFileAside(path, aside)) {
        fprintf(stderr, "Gallery models: cannot read \"%s\"; kept it as \"%s\" and started with the built-in models\n",
            path.asCString().c_str(), aside.asCString().c_str());
        MBHTMLModel::readProblem = { GalleryText::text(GalleryText::ModelsUnreadable), aside };
        return;
    }
    modelsFileMustBeKept = true;
    MBHTMLModel::readProblem = { GalleryText::text(GalleryText::ModelsUnreadableNotMoved), path };
    fprintf(stderr, "Gallery models: cannot read \"%s\" nor move it aside; started with the built-in models and will "
                    "not write over it\n",
        path.asCString().c_str());
}

// The list read from the file; the built-in models when there is no file or it is unreadable.
List* readModelList(const String& path, bool& builtIn)
{
    builtIn = false;
    if (File::exists(path)) {
        if (List* list = listInFile(path))
            return list;
        keepUnreadableModelsFile(path);
    }
    builtIn = true;
    return builtInList();
}

// The built-in models publish in the program's language, so that a gallery made in English is
// not written in French; with a language they have no pages for, French stays.
void publishInProgramLanguage(MBHTMLModel* model)
{
    int published = defaultLanguage();
    if (published < 0 || published >= int(std::size(languageCodes)))
        return;
    List* languages = model->languages();
    for (int i = 0; languages && i < languages->length(); ++i) {
        auto* language = dynamic_cast<Dictionary*>(languages->objectAtPosNoRetain(i));
        if (!language)
            continue;
        bool enabled = language->objectAsString("__lang", String()) == languageCodes[published];
        language->setObject("__enabled", new Integer(enabled ? 1 : 0));
    }
    if (languages)
        languages->release();
}

} // namespace

MBHTMLModel::MBHTMLModel()
{
    setObject("modelName", new String(tableText(untitledSlot)));
    setObject("previewImageWidth", new String(defaultPreviewWidthText));
    setObject("previewImageHeight", new String(defaultPreviewHeightText));
    setObject("imageQuality", new Double(0.75));
    auto* format = new Dictionary;
    format->setObject("string", new String("jpg"));
    setObject("imageDestImageFormat", format);
    setupDefaultLanguages();
}

MBHTMLModel::~MBHTMLModel() = default;

int MBHTMLModel::previewWidth(const Dictionary* model)
{
    return model->objectAsInt("previewImageWidth", defaultPreviewWidth);
}

int MBHTMLModel::previewHeight(const Dictionary* model)
{
    return model->objectAsInt("previewImageHeight", defaultPreviewHeight);
}

void MBHTMLModel::exportHTML(String galleryName, RootView* rootView, MediaBrowserLibrary* library, bool exportMedia,
    String destinationFolder, List* selection)
{
    new HTMLExportThread(galleryName, this, rootView, library, exportMedia, destinationFolder, selection);
}

void MBHTMLModel::setupDefaultLanguages()
{
    auto* languages = new List;
    setObject("languagesList", languages);
    int enabledIndex = defaultLanguage();
    for (int index = 0; index < 3; ++index)
        languages->add(newLanguage(index, index == enabledIndex));
}

String MBHTMLModel::asString() const
{
    return objectAsString("modelName", tableText(untitledSlot));
}

List* MBHTMLModel::languages()
{
    Object* list = object("languagesList");
    if (list && list->typeAsID() == List::classTypeAsID())
        return static_cast<List*>(list);
    if (list)
        list->release();
    setupDefaultLanguages();
    return static_cast<List*>(object("languagesList"));
}

std::vector<String> MBHTMLModel::pageTermNames()
{
    std::vector<String> names;
    for (const PageTerm& term : pageTerms)
        names.emplace_back(term.term);
    return names;
}

String MBHTMLModel::modelsFilePath()
{
    String folder = appPersistentDataPath();
    if (!folder.endsWith(String("/")))
        folder += "/";
    return String(folder, String("HTMLModels.xml"));
}

void MBHTMLModel::init()
{
    dirty = false;
    modelsFileMustBeKept = false;
    readProblem = {};
    auto* list = new List;
    list->retain();
    if (models)
        models->release();
    models = list;
    bool builtIn = false;
    List* stored = readModelList(modelsFilePath(), builtIn);
    if (!stored)
        return;
    for (Object* element : stored->getVectorAndLock()) {
        // Elements that are not dictionaries carry no model.
        auto* values = dynamic_cast<Dictionary*>(element);
        if (!values)
            continue;
        auto* model = new MBHTMLModel;
        values->copyKeysTo(model);
        // A file may ask for sizes no export can make in memory.
        GalleryModelBounds::bound(model);
        if (builtIn)
            publishInProgramLanguage(model);
        models->add(model);
    }
    stored->unlock();
    deleteObject(stored);
}

bool MBHTMLModel::writeModels(String* reason)
{
    if (!models)
        return true;
    dirty = false;
    String path = modelsFilePath();
    if (modelsFileMustBeKept) {
        dirty = true;
        fprintf(stderr, "Gallery models: not saved, \"%s\" is kept as it was\n", path.asCString().c_str());
        if (reason)
            *reason = GalleryText::text(GalleryText::ModelsUnreadableNotMoved);
        return false;
    }
    Data text;
    text.mode = StreamModeXML;
    text.writeObject(models);
    std::string error;
    if (!File::writeWholeFile(path, text.bytes(), text.size(), &error)) {
        dirty = true;
        fprintf(stderr, "Gallery models: not saved: %s\n", error.c_str());
        if (reason)
            *reason = String(error.c_str());
        return false;
    }
    return true;
}

void MBHTMLModel::cleanup()
{
    if (dirty)
        writeModels();
    if (models) {
        models->release();
        models = nullptr;
    }
}

} // namespace orvel
