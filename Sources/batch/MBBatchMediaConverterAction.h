#pragma once

#include "core/Object.h"
#include "core/String.h"

#include <vector>

namespace orvel {

class Canvas;
class Dictionary;
class List;

// One step of a conversion run: a picture step (crop, transform, scale, watermark) or the
// save action that decides what the run writes. Built by the convert dialog or the gallery
// export and never changed while a run reads it from several workers.
class MBBatchMediaConverterAction : public Object {
};

// A rectangle of the picture as it is when the step is reached; y grows downwards.
class MBBatchMediaConverterCrop : public MBBatchMediaConverterAction {
public:
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

class MBBatchMediaConverterTransform : public MBBatchMediaConverterAction {
public:
    // A SimpleRenderTransform code, 1 to 7; 0 leaves the picture as it is.
    int function { 0 };
};

class MBBatchMediaConverterScale : public MBBatchMediaConverterAction {
public:
    enum Mode { MaximalSize = 0, Percent = 1, Pixels = 2 };
    enum Method { Bilinear = 0, BSpline = 1, Bicubic = 2, CatmullRom = 3, Lanczos = 4 };

    int mode { MaximalSize };
    int method { Bilinear };
    // Percentages, the new size, or the largest size (0: no limit that way), after `mode`.
    double width { 0 };
    double height { 0 };
    // With a width above 0 and a height other than 0, the picture is fitted into a canvas of
    // exactly that size; -1 for none.
    int frameWidth { -1 };
    int frameHeight { -1 };
};

class MBBatchMediaConverterWatermark : public MBBatchMediaConverterAction {
public:
    enum Position { LeftTop = 0, RightTop = 1, LeftBottom = 2, RightBottom = 3, Centred = 4 };

    ~MBBatchMediaConverterWatermark() override;

    // The picture stamped on every output; retained.
    void setImage(Canvas* image);
    Canvas* image() const { return m_image; }

    int position { LeftTop };
    // Pixels added to the anchored edges, truncated toward zero.
    double offsetX { 0 };
    double offsetY { 0 };

private:
    Canvas* m_image { nullptr };
};

// What the save actions share: the optional record of the files written, path -> dictionary
// with "width", "height" and "type". Workers of one run add to it at once; the dictionary
// locks itself.
class MBBatchMediaConverterSaveAction : public MBBatchMediaConverterAction {
public:
    ~MBBatchMediaConverterSaveAction() override;

    // Retained.
    void setOutputInfo(Dictionary* info);
    Dictionary* outputInfo() const { return m_outputInfo; }

private:
    Dictionary* m_outputInfo { nullptr };
};

class MBBatchMediaConverterSaveAsImage : public MBBatchMediaConverterSaveAction {
public:
    // "<FILENAME>" stands for the source's name without folder and extension. When set, the
    // output goes into the source's own folder under this name.
    String newName;
    // The destination folder when `newName` is empty.
    String folder;
    // A lower-case file extension of an image output ("jpg", "png" ...).
    String format;
    double quality { 0 };
    bool writeMetadata { false };
    // Movies become images (one per frame, or one with `singleFrame`); otherwise they are
    // passed over.
    bool convertMovies { false };
    bool singleFrame { false };
    // Where the single frame is taken, as a fraction of the movie's duration.
    double singleFramePosition { 0.3 };
};

class MBBatchMediaConverterSaveAsMovie : public MBBatchMediaConverterSaveAction {
public:
    String newName;
    String folder;
    // An export codec, or with `isConversion` a conversion format, as the media server names it.
    String format;
    bool writeSound { false };
    bool writeMetadata { false };
    bool isConversion { false };
};

// All items into one movie.
class MBBatchMediaConverterSaveAsMergedMovie : public MBBatchMediaConverterSaveAction {
public:
    String destination;
    String format;
    bool writeSound { false };
    bool isConversion { false };
    // Seconds each still image is held; 0 holds it for one frame.
    double imageDuration { 0 };
};

// The save action that decides what a run writes: the list's last element, when it is one.
// Null for an empty list or one that ends in a picture step: such a run writes nothing.
MBBatchMediaConverterSaveAction* finalSaveAction(List* actions);

// The picture steps of the list in their order, each as often as it occurs; save actions are
// left out. Not retained: the run holds the list.
std::vector<MBBatchMediaConverterAction*> pictureSteps(List* actions);

} // namespace orvel
