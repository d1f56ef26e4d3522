#pragma once

namespace orvel {

class Canvas;

// The ids of the built-in images. Ids 14 to 21, 137, 139 and 157 to 159 hold no image: they
// give an empty canvas. A serialised button stores its images by id.
enum DefaultImage : int {
    ResizeWindow1Image = 0,
    ResizeWindow2Image = 1,
    // Round-corner masks of round boxes, drawn for the top-left corner.
    RoundCornerSoftImage = 2,
    RoundCornerHardImage = 3,
    RoundCornerLessHardImage = 4,
    RoundCornerMiddleImage = 5,
    RoundCornerSoftOutlineImage = 6,
    RoundCornerHardOutlineImage = 7,
    RoundCornerMiddleOutlineImage = 8,
    RoundCornerLessHardOutlineImage = 9,
    ScrollbarLeftBorderImage = 10,
    ScrollbarInsideImage = 11,
    SplitViewHandlerImage = 12,
    SplitViewHandlerSelectionImage = 13,
    FlatNavigationIconImage = 22,
    HieraNavigationIconImage = 23,
    // Layers of the small icons of hierarchical folder cells and path bars.
    SmallLibraryIcon1Image = 24,
    SmallGroupIcon1Image = 27,
    SmallLastImportGroupIcon1Image = 33,
    SmallSmartGroupIcon1Image = 37,
    SmallSmartGroupIcon2Image = 38,
    SmallSmartGroupIcon3Image = 39,
    // Layers of the big and small folder cell icons: each first id is followed by the others.
    SmartFolderBig1Image = 40,
    SmartFolderSmall1Image = 46,
    GroupFolderBig1Image = 52,
    GroupFolderSmall1Image = 60,
    LibraryFolderBig1Image = 68,
    LibraryFolderSmall1Image = 75,
    LastImportsFolderBig1Image = 82,
    LastImportsFolderSmall1Image = 87,
    HieraAutoRefreshFolderImage = 92,
    AutoRefreshFlatFolder1Image = 93,
    AutoRefreshFlatSmallFolder1Image = 96,
    DownArrowImage = 99,
    DownArrowGradientImage = 100,
    StripesImage = 101,
    StripesSmallImage = 102,
    StripeLongImage = 103,
    WaitIconImage = 104,
    UnknownIconImage = 105,
    WorkingIconImage = 106,
    SpeakerIconImage = 107,
    StarImage = 108,
    ZoomImage = 109,
    MarkImage = 110,
    SmallToBigImage = 111,
    BigToSmallImage = 112,
    RoundShadowFilledLTImage = 113,
    RoundShadowFilledRTImage = 114,
    RoundShadowFilledRBImage = 115,
    RoundShadowFilledLBImage = 116,
    RoundShadowFilledBImage = 117,
    RoundShadowFilledTImage = 118,
    RoundShadowFilledLImage = 119,
    RoundShadowFilledRImage = 120,
    FolderMiddleIconImage = 121,
    FolderSmallIconImage = 122,
    ImageGridDisplayIconImage = 123,
    TextGridDisplayIconImage = 124,
    PlusImage = 125,
    MinusImage = 126,
    RightTabShadowImage = 127,
    RightTabInsideImage = 128,
    RightTabOutlineImage = 129,
    ShadowHLineTopImage = 130,
    PlayFastBackwardIconImage = 131,
    PlayGotoBeginIconImage = 132,
    PlayIconImage = 133,
    PlayPauseIconImage = 134,
    SmallLogo1Image = 135,
    SmallLogo2Image = 136,
    SplashImage = 138,
    MinimizeIcon1Image = 140,
    MaximizeIcon1Image = 141,
    FullScreenIconImage = 142,
    WindowedScreenIconImage = 143,
    PlayLoopIconImage = 144,
    SetPreviewFrameImage = 145,
    CloseIconImage = 146,
    SmallRightArrowImage = 147,
    SmallRightArrowShadowImage = 148,
    // Pass chains tinted by palette colours.
    MinimizeButtonImage = 149,
    ZoomButtonImage = 150,
    LockImage = 151,
    CheckBoxImage = 152,
    CheckBoxOnImage = 153,
    RadioImage = 154,
    RadioOnImage = 155,
    SmallSpeakerIconImage = 156,
    SmallWindowSizeBoxImage = 160,
    WorkspaceAddImage = 161,
    WorkspaceRemoveImage = 162,
    WorkspaceHoriSplitImage = 163,
    WorkspaceVertSplitImage = 164,
    WorkspaceTabArrowPopupImage = 165,
    NewSmartFolderIconImage = 166,
    // Three-pass smart group icons, plain and selected.
    SmartGroupIconImage = 167,
    SmartGroupIconSelectedImage = 168,
    ShadowBottomRightImage = 169,
    ShadowTopRightImage = 170,
    ShadowSideRightImage = 171,
    ShadowBottomImage = 172,
    BottomSmallTriangleImage = 173,
    RejectedBigCrossImage = 174,
    SplitViewDirectionImage = 175,
    PenImage = 176,
    SearchRightArrowImage = 177,
};

constexpr int defaultImageCount = 178;

// The shared canvas of a built-in image, decoded on the first call, from any thread. The
// caller neither owns nor releases it; it lives for the rest of the run. Null for an id
// outside 0 to 177.
Canvas* GetDefaultImage(DefaultImage id);
// The id whose shared canvas this is; -1 for any other canvas and for null.
int CanvasToDefaultImageIndex(const Canvas* canvas);
// Fills target from a canvas in the XML object form (NUL-terminated). A text that does not
// hold a canvas leaves target empty.
void initCanvasFromTable(Canvas* target, const char* text);

} // namespace orvel
