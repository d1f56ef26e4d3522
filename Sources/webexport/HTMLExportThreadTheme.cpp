/*
 * Derives the gallery's colours from the model and writes the theme's pictures tinted with them.
 * prepareColors must run before generateImages, which reads the colours it stores, and solidLook
 * must be settled before both. The copy functions return true when a source picture cannot be had
 * or copied, while a failed save is kept in writeFailed, which stops later saves. Canvases
 * obtained or created here are released by the function that holds them.
 */
#include "webexport/HTMLExportThread.h"

#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "render/BlendFunc.h"
#include "render/Canvas.h"
#include "webexport/GalleryModelBounds.h"
#include "webexport/GalleryText.h"
#include "webexport/GalleryTheme.h"
#include "webexport/MBHTMLModel.h"

namespace orvel {

namespace {

// Color takes its alpha first, then red, green and blue.
Color opaque(float red, float green, float blue)
{
    return Color { 1.0f, red, green, blue };
}

// Reads three entries, the key plus "_r", "_g" and "_b", and the fallback applies to a single
// missing channel. Keys must be spelled as in the model, where "SelectionColor" has a capital and
// "mainTextColor" has none.
Color colorOfModel(MBHTMLModel* model, const char* key, float fallback)
{
    std::string name(key);
    return opaque(float(model->objectAsDouble((name + "_r").c_str(), fallback)),
        float(model->objectAsDouble((name + "_g").c_str(), fallback)),
        float(model->objectAsDouble((name + "_b").c_str(), fallback)));
}

// A rough brightness for comparing two colours. A grey of 0.121 gives about 0.0006 and white about
// 0.333, so such a text on a white border counts as dark.
float product(const Color& color)
{
    return color.red * color.green * color.blue * 0.33333334f;
}

} // namespace

void HTMLExportThread::prepareColors()
{
    pageBorderColor = colorOfModel(model, "pageBorderColor", 0.0f);
    frameColor = pageBorderColor;
    // In the outlined look the background takes the border colour and the model's own background
    // entry is not read.
    pageBackgroundColor = solidLook ? colorOfModel(model, "pageBackgroundColor", 0.5f) : pageBorderColor;
    mainTextColor = colorOfModel(model, "mainTextColor", 0.8f);
    highlightTextColor = colorOfModel(model, "HighlightTextColor", 1.0f);
    selectionColor = colorOfModel(model, "SelectionColor", 1.0f);
    // Comes last because it needs both the text and the background colour: 0.796 and 0.404 meet
    // halfway at 0.600.
    mixedTextColor = opaque(0.5f * mainTextColor.red + 0.5f * pageBackgroundColor.red,
        0.5f * mainTextColor.green + 0.5f * pageBackgroundColor.green,
        0.5f * mainTextColor.blue + 0.5f * pageBackgroundColor.blue);
}

// The caller releases the canvas. The result is null without a media server, so it must be tested.
Canvas* HTMLExportThread::loadCanvas(const String& path)
{
    MediaServer* server = MediaServer::existingServer();
    return server ? server->createCanvasFromURL(path) : nullptr;
}

void HTMLExportThread::saveCanvas(Canvas* canvas, const String& path)
{
    MediaServer* server = MediaServer::existingServer();
    // After one failed write the remaining saves are skipped, which leaves a single entry in the
    // report instead of one for each picture.
    if (writeFailed || !server)
        return;
    if (!server->saveCanvas(canvas, path, String("png"), 1.0f)) {
        writeFailed = true;
        addToReport(GalleryText::format(GalleryText::CannotWrite, path, String("PNG")));
    }
}

bool HTMLExportThread::copyImageModulate(String source, String target, Color color, String& sourceFolder,
    String& targetFolder, Color* firstMarker, bool firstMarkerOnLastRow, SimpleRenderTransform transform,
    Color* secondMarker, bool secondMarkerOnLastRow)
{
    Canvas* picture = GalleryTheme::picture(sourceFolder, source);
    if (!picture)
        return true;
    auto* result = new Canvas;
    if (transform != TransformNone) {
        result->produceTransformed(transform, picture);
    } else {
        result->setSize(picture->width(), picture->height());
        // One and Zero replace the target's pixels, alpha included, instead of blending with a new
        // canvas's content.
        result->drawFull(picture, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    }
    // The markers are written after the tint and the transform. They therefore keep their exact
    // colours, and their rows count in the finished picture, not in the source.
    result->modulate(color);
    int lastRow = picture->height() - 1;
    if (firstMarker)
        result->writeColor(0, firstMarkerOnLastRow ? lastRow : 0, *firstMarker);
    if (secondMarker)
        result->writeColor(0, secondMarkerOnLastRow ? lastRow : 0, *secondMarker);
    saveCanvas(result, pathInFolder(targetFolder, target));
    result->release();
    picture->release();
    return false;
}

// Stacks the layers in list order, later ones on top, over a ground of the base colour. A layer
// without a picture is skipped, and when none is found no file is written.
bool HTMLExportThread::copyImageModulate(std::vector<std::pair<String, Color>>& layers, Color base, String target,
    String& sourceFolder, String& targetFolder)
{
    Canvas* composed = nullptr;
    for (auto& [source, color] : layers) {
        Canvas* layer = GalleryTheme::picture(sourceFolder, source);
        if (!layer)
            continue;
        layer->modulate(color);
        // The first layer found sets the size of the whole picture.
        if (!composed) {
            composed = new Canvas;
            composed->setSize(layer->width(), layer->height());
            composed->fill(base, nullptr, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        }
        composed->drawFull(layer, 0, 0, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
        layer->release();
    }
    if (composed) {
        saveCanvas(composed, pathInFolder(targetFolder, target));
        composed->release();
    }
    return false;
}

bool HTMLExportThread::copyImage(String source, String target, String& sourceFolder, String& targetFolder)
{
    // An existing theme folder supplies the file itself, copied untouched. Otherwise the picture
    // is drawn by its name. The negation turns the success of copyFile into this method's true for
    // failure.
    if (File::dirExists(sourceFolder))
        return !File::copyFile(pathInFolder(sourceFolder, source), pathInFolder(targetFolder, target));
    Canvas* picture = GalleryTheme::drawPicture(source);
    if (!picture)
        return true;
    saveCanvas(picture, pathInFolder(targetFolder, target));
    picture->release();
    return false;
}

// Writes the images folder of the gallery, then the logo, and records the logo's size for the run.
bool HTMLExportThread::generateImages()
{
    String from = templateFolder.isEmpty() ? String() : pathInFolder(templateFolder, "images");
    String to = pathInFolder(galleryFolder, "images");

    // Decides whether the info tint is black or white and how strongly the outlined boxes are
    // filled: 0.5 for dark text, 0.3 for light.
    bool darkText = product(mainTextColor) < product(pageBorderColor);
    float tint = darkText ? 0.0f : 1.0f;
    float filledAlpha = darkText ? 0.5f : 0.3f;
    Color info { 0.2f, tint, tint, tint };
    Color softLight { 0.4f, mixedTextColor.red, mixedTextColor.green, mixedTextColor.blue };
    Color shadow { solidLook ? 1.0f : 0.5f, 0.0f, 0.0f, 0.0f };
    // References, not copies: their addresses are also passed as markers below.
    Color& text = mainTextColor;
    Color& selection = selectionColor;

    auto tinted = [&](const char* source, const char* target, Color color,
                      SimpleRenderTransform transform = TransformNone) {
        return copyImageModulate(source, target, color, from, to, nullptr, false, transform, nullptr, false);
    };
    auto composed = [&](const char* target, std::vector<std::pair<String, Color>> layers) {
        copyImageModulate(layers, pageBackgroundColor, target, from, to);
    };

    copyImage("backgradient.png", "backgradient.png", from, to);
    tinted("topline.png", "topline.png", solidLook ? frameColor : mixedTextColor);
    // The marker puts the text colour into the first pixel of the last row.
    copyImageModulate("backtab.png", "backtab.png", shadow, from, to, &text, true, TransformNone, nullptr, false);
    // A variable of its own, because the marker is passed by address and the choice yields a
    // temporary.
    Color infoMarker = solidLook ? frameColor : softLight;
    copyImageModulate("backinfo.png", "backinfo.png", info, from, to, &infoMarker, true, TransformNone, nullptr, false);
    // The bottom strip is the info strip turned upside down, so its marker moves from the last row
    // to row 0. The outlined look adds a second marker in the text colour on the last row.
    if (solidLook)
        copyImageModulate("backinfo.png", "backbottom.png", info, from, to, &frameColor, false, TransformFlipY,
            nullptr, false);
    else
        copyImageModulate("backinfo.png", "backbottom.png", info, from, to, &softLight, false, TransformFlipY, &text,
            true);
    tinted("dashedLine.png", "dashedLine.png", text);
    tinted("dashedLine.png", "dashedLineOver.png", selection);
    tinted("arrowWF.png", "arrowWF.png", text);
    tinted("arrowWF.png", "arrowWFSelected.png", selection);
    tinted("clipBox.png", "clipBox.png", text);
    tinted("clipBox.png", "clipBoxOver.png", selection);
    tinted("arrow.png", "arrowNext.png", text);
    tinted("arrow.png", "arrowNextOver.png", selection);
    // The arrows for going back are the forward arrows mirrored, so the theme needs one drawing
    // for both directions.
    tinted("arrow.png", "arrowPrevious.png", text, TransformFlipX);
    tinted("arrow.png", "arrowPreviousOver.png", selection, TransformFlipX);

    Color boxColor = solidLook ? frameColor : Color { filledAlpha, text.red, text.green, text.blue };
    for (const char* edge : { "bottom", "bottomLeft", "bottomRight", "top", "topLeft", "topRight" }) {
        std::string name(edge);
        // The look chooses the source, "topClipBoxFilled.png" or "topClipBox.png", but the target
        // is "topClipBoxFilled.png" in both cases, so the same names exist for either look.
        std::string source = name + (solidLook ? "ClipBoxFilled.png" : "ClipBox.png");
        tinted(source.c_str(), (name + "ClipBoxFilled.png").c_str(), boxColor);
    }
    composed("tabTopSelected.png", { { "tabTopShadow.png", shadow }, { "topTabLine.png", text } });
    tinted("groupIcon.png", "groupIcon.png", text);
    tinted("zoomin.png", "zoomin.png", text);
    tinted("zoomin.png", "zoominOver.png", selection);
    composed("menucontent.png",
        { { "menucontent1.png", shadow }, { "menucontent2.png", text }, { "menucontent3.png", text } });
    composed("menucontentselected.png", { { "menucontentselected1.png", shadow }, { "menucontentselected2.png", text } });
    composed("menufinish.png", { { "menufinish1.png", shadow }, { "menufinish2.png", text } });
    // Here the shadow is the later layer and lies over the text-coloured one, the reverse of
    // menufinish.png. The order in these lists is part of the picture.
    composed("menufinishselected.png", { { "menufinishselected1.png", text }, { "menufinishselected2.png", shadow } });
    composed("menuleft.png", { { "menuleft1.png", shadow }, { "menuleft2.png", text } });
    composed("menuleftnextselected.png",
        { { "menuleftnextselected1.png", text }, { "menuleftnextselected2.png", shadow },
            { "menuleftnextselected3.png", text } });
    composed("menuleftpreviousselected.png",
        { { "menuleftpreviousselected1.png", text }, { "menuleftpreviousselected2.png", shadow },
            { "menuleftpreviousselected3.png", text } });
    tinted("dashedMediaLine.png", "dashedMediaLine.png", text);
    tinted("dashedMediaLineGradient.png", "gradientLineRight.png", pageBackgroundColor);
    bool failed = tinted("dashedMediaLineGradient.png", "gradientLineLeft.png", pageBackgroundColor, TransformFlipX);
    // Needed because tinted returns false even when the save inside it failed.
    failed = failed || writeFailed;

    // Zero stands for no logo and remains when the path is empty, the file is missing or unusable,
    // or loading fails.
    logoWidth = 0;
    logoHeight = 0;
    String logoPath = model->objectAsString("logoFilePath", String());
    bool usable = !logoPath.isEmpty() && File::exists(logoPath) && GalleryModelBounds::isUsablePicture(logoPath);
    // An empty path or a missing file passes without a word; the report names a file that exists
    // but is refused.
    if (!logoPath.isEmpty() && File::exists(logoPath) && !usable)
        addToReport(GalleryText::format(GalleryText::PictureTooLarge, logoPath));
    if (usable) {
        if (Canvas* logo = loadCanvas(logoPath)) {
            logoWidth = logo->width();
            logoHeight = logo->height();
            saveCanvas(logo, pathInFolder(to, "logo.png"));
            auto* transparent = new Canvas;
            transparent->setSize(logoWidth, logoHeight);
            // With One and Zero the clear colour overwrites the pixels. Blended by its alpha of
            // zero it would change nothing.
            transparent->fill(Color { 0, 0, 0, 0 }, nullptr, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
            saveCanvas(transparent, pathInFolder(to, "logoBackTransparent.png"));
            transparent->release();
            logo->release();
        }
    }
    return failed;
}

} // namespace orvel
