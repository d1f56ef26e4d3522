#pragma once

#include "MediaTestSupport.h"

#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaView.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"

#include <atomic>
#include <memory>
#include <vector>

namespace orvel::test {

// A media the test owns directly, with a preview record of the given size.
class ShownMedia : public Media {
public:
    ShownMedia(int width, int height, SimpleRenderTransform transform = TransformNone, MediaType type = MediaTypeImage)
    {
        auto* record = new MediaPreview;
        record->mediaType = type;
        record->width = width;
        record->height = height;
        record->pictureWidth = width;
        record->pictureHeight = height;
        setPreview(record);
        orientation = transform;
        loadState = MediaLoaded;
    }
    int interactiveLevel() override { return interactive; }

    int interactive { 0 };
};

// A player whose readiness the test decides and which reports what the view asks of it. It
// draws `picture`, when given, over the media's own size.
class ScriptedPlayer : public MediaPlayer {
public:
    struct Press {
        Event event;
        Rectangle frame;
        Matrix model;
        Matrix projection;
    };

    using MediaPlayer::MediaPlayer;

    bool isReady() override { return ready; }
    void render(RenderContext* context, Color tint, Color add) override
    {
        ++renders;
        renderFlagsSeen = renderFlags.load();
        MediaPreview* record = media()->grabPreview();
        if (picture && record) {
            context->drawCanvas(picture, 0, 0, 0, float(record->width), float(record->height), tint, add,
                TransformNone, 0, 0, 0, (renderFlags.load() & 1) != 0);
        }
        if (record)
            record->release();
    }
    void hintBestResolution(int width, int height, void*) override
    {
        hintWidth = width;
        hintHeight = height;
    }
    void hintBestResForgetID(void*) override { ++forgets; }
    void setTimePosition(double position) override { m_position = position; }
    double timePosition() override { return m_position; }
    void leftMouseDown(const Event& event, Rectangle& frame, Matrix& model, Matrix& projection) override
    {
        presses.push_back({ event, frame, model, projection });
    }
    void mouseMoved(const Event& event, Rectangle& frame, Matrix& model, Matrix& projection) override
    {
        moves.push_back({ event, frame, model, projection });
    }

    std::atomic<bool> ready { true };
    Canvas* picture { nullptr };
    int renders { 0 };
    int renderFlagsSeen { -1 };
    int hintWidth { 0 };
    int hintHeight { 0 };
    int forgets { 0 };
    std::vector<Press> presses;
    std::vector<Press> moves;

private:
    double m_position { 0.0 };
};

// A media and its player, given back in the right order: the player's last count parks it,
// and the media deletes its parked players with itself.
struct ShownItem {
    ShownItem(int width, int height, SimpleRenderTransform transform = TransformNone, MediaType type = MediaTypeImage)
        : media(new ShownMedia(width, height, transform, type))
        , player(new ScriptedPlayer(media))
    {
    }
    ~ShownItem()
    {
        player->release();
        delete media;
    }
    ShownItem(const ShownItem&) = delete;
    ShownItem& operator=(const ShownItem&) = delete;

    ShownMedia* media;
    ScriptedPlayer* player;
};

inline Event mouseEvent(EventType type, double x, double y)
{
    Event event;
    event.type = type;
    event.localX = event.x = x;
    event.localY = event.y = y;
    return event;
}

// A view that the test deletes itself; it never enters the object pool.
inline std::unique_ptr<MediaView> makeMediaView(float width, float height, int flags)
{
    auto view = std::make_unique<MediaView>();
    view->setFrame({ 0, 0, width, height });
    view->setFlags(flags);
    return view;
}

} // namespace orvel::test
