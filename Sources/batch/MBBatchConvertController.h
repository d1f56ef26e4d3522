#pragma once

#include "core/Listener.h"
#include "core/String.h"

#include <map>
#include <set>

namespace orvel {

class Button;
class Caption;
class FloatingMessageView;
class List;
class MBSetCropController;
class MediaAbstractOptions;
class MediaBrowserLibrary;
class MediaService;
class PopupButton;
class RootView;
class Slider;
class TextField;
class View;

// The dialog that converts a set of catalogue items: crop, transform, scale and watermark
// steps, then one output (separate images, separate movies, or one merged movie) with its
// format and options. "Convert" builds the run's actions and starts a conversion run, which
// works and reports on its own; the dialog is only hidden and keeps every value for the next
// time. One instance for the process. Main thread.
class MBBatchConvertController : public Listener {
public:
    enum Output { Images = 0, Movies = 1, MergedMovie = 2 };

    static MBBatchConvertController* sharedController();

    // Made by sharedController(); tests make their own.
    MBBatchConvertController();
    ~MBBatchConvertController() override;

    // Shows the dialog in `root` for the items (retained until the next show).
    virtual void show(RootView* root, MediaBrowserLibrary* library, List* files);
    // Panel answers (-8), control messages (-2) and the crop rectangle (-19).
    void handle(Message*) override;
    // Builds the actions and starts a run; the destination is the chosen folder, empty for
    // results beside their sources, or the merged movie's file.
    void startConvert(String destination);
    void showCropDBox();

    // The steps switched on and the save action for `destination`, one reference for the
    // caller, with the codec options that go with them (not retained; may be null); null
    // for an unknown output.
    List* buildActions(const String& destination, MediaAbstractOptions** codecOptions);
    // The movie codec chosen, whether it is a conversion format, and its service (null when
    // none has it).
    String codecName() const;
    bool isConversionFormat(const String& codec) const { return convertFormats.count(codec) != 0; }
    MediaService* codecService(const String& codec) const;

    FloatingMessageView* view { nullptr };
    MBSetCropController* cropController { nullptr };
    String watermarkPath;
    std::map<String, MediaAbstractOptions*, StringLess> codecOptions;
    std::set<String, StringLess> convertFormats;
    MediaBrowserLibrary* library { nullptr };
    List* files { nullptr };

    Button* cropOn { nullptr };
    TextField* cropX { nullptr };
    TextField* cropY { nullptr };
    TextField* cropWidth { nullptr };
    TextField* cropHeight { nullptr };
    Button* setCropButton { nullptr };
    Button* transformOn { nullptr };
    PopupButton* transformFunction { nullptr };
    Button* scaleOn { nullptr };
    PopupButton* scaleMode { nullptr };
    TextField* scaleWidth { nullptr };
    TextField* scaleHeight { nullptr };
    PopupButton* scaleMethod { nullptr };
    Button* watermarkOn { nullptr };
    Button* setWaterMarkFile { nullptr };
    TextField* watermarkFileName { nullptr };
    PopupButton* waterMarkPos { nullptr };
    TextField* watermarkOffX { nullptr };
    TextField* watermarkOffY { nullptr };
    PopupButton* outputDest { nullptr };
    Button* metadata { nullptr };
    View* imagesPage { nullptr };
    View* moviesPage { nullptr };
    PopupButton* imageDestImageFormat { nullptr };
    Slider* imageQuality { nullptr };
    TextField* imageQualityField { nullptr };
    Button* ignoreMovies { nullptr };
    Button* convertMoviesToImageList { nullptr };
    PopupButton* movieCodec { nullptr };
    Button* movieSettings { nullptr };
    Button* movieWriteSoundChannel { nullptr };
    View* mergeMovieExtraOptions { nullptr };
    PopupButton* mergedMovieImageRateMode { nullptr };
    TextField* mergedMovieImageRate { nullptr };
    Caption* mergedMovieImageRateSecs { nullptr };
    View* fileDestGroup { nullptr };
    Button* pickFolder { nullptr };
    Button* sameFolder { nullptr };
    TextField* sameFolderNewName { nullptr };
    Button* reimportResult { nullptr };
    Button* cancelButton { nullptr };
    Button* convertButton { nullptr };

private:
    void buildDialog();
    void buildStepControls(View* content);
    void buildOutputControls(View* content);
    void fillFormatPopups();
    void hideDialog();
    void handleControl(View* sender);
    void showOutputPage(int output);
    // Width and Height for a percentage: 100 each, as choosing "Scale Percent" sets them.
    void showFullScale(bool keepTyped);
    void askForDestination();
    void askCodecSettings();
    // Keeps new settings of a codec (retained), in place of earlier ones.
    void keepCodecOptions(const String& codec, MediaAbstractOptions* options);
    void acceptCrop();
    void acceptWatermark(const String& path);
};

} // namespace orvel
