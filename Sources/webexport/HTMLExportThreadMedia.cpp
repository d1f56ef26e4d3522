/*
 * Brings the gallery's media to disk: preview pictures, small previews, and the movies and images
 * themselves, converted or copied. startMediaExport builds up to four passes, each with its files,
 * its actions and a map from source to destination. They run one after another:
 * launchNextConvertPass starts a converter, and mediaConverterDone reports its problems and starts
 * the next one, until passesDone is set. The preview passes are built first because they collect
 * the nodes from which the media passes choose. Finally, fillMissingPreviews draws a placeholder
 * wherever a preview file is absent.
 */
#include "webexport/HTMLExportThread.h"

#include "batch/MBBatchMediaConverter.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "catalog/MediaBrowserFile.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "media/MediaAbstractOptions.h"
#include "media/MediaServer.h"
#include "media/MediaService.h"
#include "media/MediaType.h"
#include "platform/linux/File.h"
#include "render/Canvas.h"
#include "ui/FloatingMessageView.h"
#include "webexport/GalleryModelBounds.h"
#include "webexport/GalleryText.h"
#include "webexport/HTMLConvertPass.h"
#include "webexport/MBHTMLModel.h"

#include <cmath>
#include <cstdlib>

namespace orvel {

namespace {

constexpr int movieType = 0;
constexpr int imageType = 2;
// Where a movie's still is taken for its preview, as a fraction of its duration.
constexpr double stillPosition = 0.1;

// The model may hold something other than a dictionary under the key, or nothing; both give the
// fallback. The type is checked before the cast for that reason, and the reference is released in
// either case.
int selectionIndex(MBHTMLModel* model, const String& key, int fallback)
{
    Object* selection = model->object(key);
    int index = fallback;
    if (selection && selection->typeAsID() == Dictionary::classTypeAsID())
        index = static_cast<Dictionary*>(selection)->objectAsInt("index", fallback);
    if (selection)
        selection->release();
    return index;
}

// Works like selectionIndex, with an empty text as the fallback.
String selectionText(MBHTMLModel* model, const String& key)
{
    Object* selection = model->object(key);
    String text;
    if (selection && selection->typeAsID() == Dictionary::classTypeAsID())
        text = static_cast<Dictionary*>(selection)->objectAsString("string", String());
    if (selection)
        selection->release();
    return text;
}

String prefixed(const char* prefix, const char* key)
{
    return String(String(prefix), String(key));
}

// A picture of the preview size standing for a medium without one: a frame and a play mark.
Canvas* placeholderPreview(int width, int height)
{
    auto* canvas = new Canvas;
    // The canvas gets at least one pixel each way, while the loops below use the sizes as given,
    // so a size of zero draws no mark. The caller releases the canvas.
    canvas->setSize(std::max(1, width), std::max(1, height));
    canvas->clear(Color { 1, 0.22f, 0.22f, 0.24f });
    float cx = width / 2.0f;
    float cy = height / 2.0f;
    float size = std::min(width, height) * 0.18f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float dx = x - (cx - size * 0.5f);
            float dy = std::fabs(y - cy);
            // Fills a triangle pointing right, whose half height shrinks from size at its left
            // edge to zero at 1.2 times size. For 80 by 64, size is 11.52, so the mark runs from
            // about x 34.2 to 48.1 around the row y 32.
            if (dx >= 0 && dx <= size * 1.2f && dy <= size * (1 - dx / (size * 1.2f)))
                canvas->writeColor(x, y, Color { 1, 0.85f, 0.85f, 0.85f });
        }
    }
    return canvas;
}

} // namespace

// Builds the pass that writes one PNG per node into the given folder. Movies are taken in as well,
// with the single frame at stillPosition as their picture. The caller owns the pass and either
// queues or releases it.
HTMLConvertPass* HTMLExportThread::previewPass(std::map<String, HTMLNode*, StringLess>& nodes, const char* folderName,
    int width, int height, std::map<String, HTMLNode*, StringLess>& all)
{
    auto* pass = new HTMLConvertPass;
    auto* scale = new MBBatchMediaConverterScale;
    scale->mode = MBBatchMediaConverterScale::MaximalSize;
    scale->width = width;
    scale->height = height;
    scale->frameWidth = width;
    scale->frameHeight = height;
    pass->actions->add(scale);
    auto* save = new MBBatchMediaConverterSaveAsImage;
    save->format = "png";
    save->quality = 1.0;
    save->convertMovies = true;
    save->singleFrame = true;
    save->singleFramePosition = stillPosition;
    pass->actions->add(save);
    String folder = pathInFolder(galleryFolder, folderName);
    for (auto& [name, node] : nodes) {
        // Nodes without a file are left out of the pass and of the collected map. mediaPass relies
        // on this when it uses the nodes in that map without a null check.
        if (!node || !node->file)
            continue;
        String destination = pathInFolder(folder, String(stemOf(node->exportName), String(".png")));
        pass->pathMap[node->file->url()] = destination;
        pass->files->add(node->file);
        all[name] = node;
    }
    return pass;
}

// The movie pass's save: a conversion when the model's codec is one of the media server's
// conversion formats, an export otherwise, with the codec settings the model keeps for it.
// Answers the extension of the files it writes, empty when no service takes the codec.
String HTMLExportThread::addMovieSave(HTMLConvertPass* pass)
{
    String codec = selectionText(model, "movieCodec");
    MediaServer* server = MediaServer::existingServer();
    std::set<String, StringLess> conversions;
    // Without a media server the set stays empty, so the save counts as an export, no service is
    // found and the extension comes back empty.
    if (server)
        server->mediaConvertListForType(MediaTypeMovie, conversions);
    auto* save = new MBBatchMediaConverterSaveAsMovie;
    save->format = codec;
    save->isConversion = conversions.count(codec) > 0;
    save->writeSound = model->objectAsDouble("movieWriteSoundChannel", 1) != 0;
    save->setOutputInfo(mediaInfo);
    pass->actions->add(save);
    MediaService* service = !server ? nullptr
        : save->isConversion      ? server->findServiceForMovieConvert(String("mov"), codec)
                                  : server->findServiceForMovieExport(codec);
    // The settings are kept under a key that ends in the codec, so each codec has its own. A
    // stored value that is no dictionary is passed over, and the reference from the model is
    // released either way.
    if (Object* stored = model->object(String(String("MediaCodecDataSettings_"), codec))) {
        if (auto* settings = dynamic_cast<Dictionary*>(stored))
            pass->options = MediaAbstractOptions::createFromDictionary(settings);
        if (pass->options)
            pass->options->retain();
        stored->release();
    }
    return service ? service->mediaFileExtentionForFormat(codec) : String();
}

// Prepares the movies or the images; the prefix selects the model's keys, such as movieConvertOn
// or imageConvertOn. A type that is not converted is copied right here and the answer is null,
// which the caller accepts. Otherwise the pass gets its optional scale and watermark first and its
// save last.
HTMLConvertPass* HTMLExportThread::mediaPass(
    int mediaType, const char* prefix, std::map<String, HTMLNode*, StringLess>& all, std::vector<String>& copyFailures)
{
    // A type that is not converted is copied as it is; movies then carry a note on their pages.
    bool converted = model->objectAsDouble(prefixed(prefix, "ConvertOn"), 0) != 0;
    HTMLConvertPass* pass = nullptr;
    String format;
    if (converted) {
        pass = new HTMLConvertPass;
        if (model->objectAsDouble(prefixed(prefix, "ScaleOn"), 0) != 0) {
            auto* scale = new MBBatchMediaConverterScale;
            // Index 0 means percent and 1 means pixels. Anything else, including the fallback of
            // -1 for a missing choice, becomes the maximal size.
            int mode = selectionIndex(model, prefixed(prefix, "ScaleMode"), -1);
            scale->mode = mode == 0 ? MBBatchMediaConverterScale::Percent
                : mode == 1         ? MBBatchMediaConverterScale::Pixels
                                    : MBBatchMediaConverterScale::MaximalSize;
            int method = selectionIndex(model, prefixed(prefix, "ScaleMethod"), 0);
            scale->method = method >= 0 && method <= 4 ? method : 0;
            scale->width = model->objectAsDouble(prefixed(prefix, "ScaleWidth"), 640.0);
            scale->height = model->objectAsDouble(prefixed(prefix, "ScaleHeight"), 480.0);
            pass->actions->add(scale);
        }
        if (model->objectAsDouble(prefixed(prefix, "WatermarkOn"), 0) != 0) {
            String path = model->objectAsString(prefixed(prefix, "WaterMarkFilePath"), String());
            MediaServer* server = MediaServer::existingServer();
            // The picture is checked before it is decoded, and a refused one is reported. An empty
            // path passes without a report, and the conversion goes on without a watermark in both
            // cases.
            bool usable = !path.isEmpty() && GalleryModelBounds::isUsablePicture(path);
            if (!path.isEmpty() && !usable)
                addToReport(GalleryText::format(GalleryText::PictureTooLarge, path));
            Canvas* picture = usable && server ? server->createCanvasFromURL(path) : nullptr;
            if (picture) {
                auto* mark = new MBBatchMediaConverterWatermark;
                mark->setImage(picture);
                int position = selectionIndex(model, prefixed(prefix, "WaterMarkPos"), 0);
                // An index outside 1 to 4 falls back to 0.
                mark->position = position >= 1 && position <= 4 ? position : 0;
                mark->offsetX = model->objectAsInt(prefixed(prefix, "WatermarkOffX"), 0);
                mark->offsetY = model->objectAsInt(prefixed(prefix, "WatermarkOffY"), 0);
                pass->actions->add(mark);
                picture->release();
            }
        }
        if (mediaType == movieType) {
            format = addMovieSave(pass);
        } else {
            format = selectionText(model, "imageDestImageFormat");
            if (format.isEmpty())
                format = "jpg";
            auto* save = new MBBatchMediaConverterSaveAsImage;
            save->format = format;
            save->quality = model->objectAsDouble("imageQuality", 0.75);
            save->convertMovies = true;
            save->setOutputInfo(mediaInfo);
            pass->actions->add(save);
        }
    }
    String mediaFolder = pathInFolder(galleryFolder, "media");
    // Several entries can lead to the same destination; the first is used and the rest are passed
    // over, so a file is not copied or converted twice.
    std::set<String, StringLess> met;
    for (auto& [name, node] : all) {
        if (!node->file || node->file->mediaType != mediaType)
            continue;
        String destination = pathInFolder(mediaFolder, node->exportName);
        if (!met.insert(destination).second)
            continue;
        if (!converted) {
            if (!File::copyFile(node->file->url(), destination))
                copyFailures.push_back(node->file->url());
            else if (mediaType == movieType && originalMovies.insert(node->exportName).second)
                addToReport(GalleryText::format(GalleryText::MovieAsOriginal, node->exportName));
            continue;
        }
        // The extension follows the chosen format: clip.mov with mp4 becomes clip.mp4. The old and
        // new names are kept in convertedNames under the export name.
        String convertedName = String(String(stemOf(node->exportName), String(".")), format);
        convertedNames[node->exportName] = convertedName;
        pass->pathMap[node->file->url()] = pathInFolder(mediaFolder, convertedName);
        pass->files->add(node->file);
    }
    return pass;
}

bool HTMLExportThread::startMediaExport(String)
{
    nextPassIndex = 0;
    passesDone = false;
    if (!convertPasses) {
        convertPasses = new List;
        convertPasses->retain();
    }
    std::map<String, HTMLNode*, StringLess> all;
    std::vector<String> copyFailures;
    // Takes a null pass for media that were copied, and releases a pass without files instead of
    // launching it.
    auto queue = [&](HTMLConvertPass* pass) {
        if (!pass)
            return;
        if (pass->files->length() > 0)
            convertPasses->add(pass);
        else
            pass->release();
    };
    // The four calls must keep this order, as both preview passes fill the map that the media
    // passes read. Built first, the media passes would find it empty.
    queue(previewPass(nodesByName, "previews", MBHTMLModel::previewWidth(model), MBHTMLModel::previewHeight(model), all));
    queue(previewPass(alternativeNodesByName, "smallpreviews", 80, 64, all));
    queue(mediaPass(movieType, "movie", all, copyFailures));
    queue(mediaPass(imageType, "image", all, copyFailures));
    for (const String& path : copyFailures)
        addToReport(GalleryText::format(GalleryText::CopyFailed, path));
    // With nothing queued, no converter will report its end, so the flag has to be set here.
    if (convertPasses->length() == 0)
        passesDone = true;
    else
        launchNextConvertPass();
    return false;
}

void HTMLExportThread::launchNextConvertPass()
{
    // The lock must be recursive: a run that ends inside the converter's constructor calls
    // mediaConverterDone on this same thread, which takes the lock again.
    std::lock_guard<std::recursive_mutex> hold(converterLock);
    int index = nextPassIndex.load();
    if (!convertPasses || index >= convertPasses->length())
        return;
    auto* pass = static_cast<HTMLConvertPass*>(convertPasses->objectAtPosNoRetain(index));
    RootView* root = progressWindow ? progressWindow->rootView() : nullptr;
    // mediaConverterDone raises this counter, so a changed value after the constructor shows that
    // a run has ended in the meantime.
    int finishedBefore = finishedConverters;
    auto* converter = new MBBatchMediaConverter(
        root, library, pass->files, pass->actions, pass->options, false, &pass->pathMap, this, true);
    // A run with nothing to do ends inside its constructor and is gone already.
    runningConverter = finishedConverters == finishedBefore ? converter : nullptr;
    // An abort that came before the converter was stored could not reach it, so it is handed on
    // here.
    if (runningConverter && aborted.load())
        runningConverter->aborted = true;
}

void HTMLExportThread::mediaConverterDone(MBBatchMediaConverter* converter)
{
    bool stopped = false;
    {
        std::lock_guard<std::recursive_mutex> hold(converterLock);
        runningConverter = nullptr;
        finishedConverters += 1;
        // Either flag ends the whole chain: the passes still waiting are not launched. The result
        // is kept in a local variable because it is needed after the lock is gone.
        stopped = converter->aborted.load() || aborted.load();
        for (const ConversionProblems::Problem& problem : converter->problems.all()) {
            if (problem.reason.isEmpty())
                addToReport(GalleryText::format(GalleryText::ConversionFailed, problem.path));
            else
                addToReport(GalleryText::format(GalleryText::ConversionFailedBecause, problem.path, problem.reason));
        }
    }
    // The index moves on before the launch, because launchNextConvertPass reads it to find its
    // pass. When pass 0 of 3 ends, next is 1 and is launched; after pass 2, next is 3 and
    // passesDone is set.
    int next = nextPassIndex.fetch_add(1) + 1;
    if (!stopped && next < convertPasses->length())
        launchNextConvertPass();
    else
        passesDone = true;
}

} // namespace orvel

namespace orvel {

// Judges by the files on disk, so it belongs after the passes have ended; earlier, it would draw
// placeholders for previews still to come.
void HTMLExportThread::fillMissingPreviews()
{
    struct Kind {
        std::map<String, HTMLNode*, StringLess>& nodes;
        const char* folder;
        int width;
        int height;
    };
    // The folders and sizes repeat those given to previewPass in startMediaExport and must change
    // together with them.
    const Kind kinds[] = {
        { nodesByName, "previews", MBHTMLModel::previewWidth(model), MBHTMLModel::previewHeight(model) },
        { alternativeNodesByName, "smallpreviews", 80, 64 },
    };
    for (const Kind& kind : kinds) {
        for (auto& [name, node] : kind.nodes) {
            // The path comes from the map's key, while previewPass uses the node's exportName, so
            // both need the same stem for a finished preview to be found.
            String path = pathInFolder(pathInFolder(galleryFolder, kind.folder), String(stemOf(name), String(".png")));
            if (File::exists(path))
                continue;
            Canvas* placeholder = placeholderPreview(kind.width, kind.height);
            saveCanvas(placeholder, path);
            placeholder->release();
            addToReport(GalleryText::format(GalleryText::PreviewFallback, name));
        }
    }
}

} // namespace orvel
