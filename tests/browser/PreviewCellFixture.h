#pragma once

#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewMediaKeeper.h"
#include "catalog/MediaBrowserFile.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaTestSupport.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "ui/DrawCallRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel::test {

// Sources of a grid that shows nothing: the cells only need the controller's stripes.
class NoContentSources : public MBPreviewContentSources {
public:
    void folderSelection(std::set<int>&) override { }
    MediaBrowserGroup* currentLevel() override { return nullptr; }
    MediaBrowserGroup* currentSelectedLevel() override { return nullptr; }
    std::vector<MediaBrowserGroup*> groups() override { return {}; }
};

// A media server whose ".jpg" files are images, items of those paths, and media made with
// the preview records the tests give them.
class PreviewCellFixture : public testing::Test {
protected:
    void TearDown() override
    {
        for (auto& [urlID, keeper] : keepers)
            keeper.discard();
        keepers.clear();
        for (MediaBrowserFile* item : items)
            item->release();
    }

    MediaBrowserFile* newItem(const std::string& name, int mediaType, int rate = 0)
    {
        auto* item = new MediaBrowserFile;
        item->retain();
        item->setURL(String(("/pictures/" + name).c_str()), false);
        item->mediaType = mediaType;
        item->rate = rate;
        items.push_back(item);
        return item;
    }

    // A record whose picture of pw x ph lies in a cw x ch canvas (no canvas when cw is 0),
    // for a media of mediaW x mediaH.
    static MediaPreview* newRecord(int type, int pw, int ph, int cw, int ch, int mediaW = 640, int mediaH = 480)
    {
        auto* record = new MediaPreview;
        record->retain();
        record->mediaType = type;
        record->pictureWidth = pw;
        record->pictureHeight = ph;
        record->width = mediaW;
        record->height = mediaH;
        if (cw > 0) {
            auto* canvas = new Canvas;
            canvas->retain();
            canvas->setSize(cw, ch);
            record->setCanvas(canvas);
            canvas->release();
        }
        return record;
    }

    // The item's media, made and parked in the server with the record (or none).
    Media* giveMedia(MediaBrowserFile* item, MediaPreview* record, int loadState = MediaLoaded)
    {
        Media* media = MediaServer::server()->getMedia(item->urlID(), 0);
        EXPECT_NE(media, nullptr);
        if (!media)
            return nullptr;
        if (record) {
            media->setPreview(record);
            record->release();
        }
        media->loadState = loadState;
        media->release();
        return media;
    }

    static std::vector<DrawCallRecorder::Call> canvasesOf(const DrawCallRecorder& recorder, Canvas* image)
    {
        std::vector<DrawCallRecorder::Call> found;
        for (const DrawCallRecorder::Call& call : recorder.calls)
            if (call.op == "canvas" && call.canvas == image)
                found.push_back(call);
        return found;
    }
    // Canvas draws that are none of the built-in images the cells use.
    static std::vector<DrawCallRecorder::Call> picturesOf(const DrawCallRecorder& recorder)
    {
        std::vector<Canvas*> images;
        for (DefaultImage id : { UnknownIconImage, WorkingIconImage, SpeakerIconImage, StarImage, RejectedBigCrossImage })
            images.push_back(GetDefaultImage(id));
        std::vector<DrawCallRecorder::Call> found;
        for (const DrawCallRecorder::Call& call : recorder.calls)
            if (call.op == "canvas" && std::find(images.begin(), images.end(), call.canvas) == images.end())
                found.push_back(call);
        return found;
    }

    MediaServerFixture server { { new ExtensionService("images", ".jpg", MediaTypeImage) } };
    NoContentSources sources;
    MBPreviewController controller { &sources };
    MBPreviewMediaKeeperMap keepers;
    std::vector<MediaBrowserFile*> items;
};

} // namespace orvel::test
