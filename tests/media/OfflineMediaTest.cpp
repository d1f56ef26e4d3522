// A file on a share mounted anywhere (under /srv or /home, not only the volume folders) is
// offline while the share is away, and is reloaded once it is back.
#include "MediaTestSupport.h"

#include "media/MediaPreview.h"
#include "media/MediaPreviewCacheCleanerThread.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/FilePresence.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

using namespace orvel;

namespace {

bool mountShare(const std::string& point) { return mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m") == 0; }

} // namespace

TEST(OfflineMedia, AFileOnAShareThatWentAwayIsOfflineUntilTheShareIsBack)
{
    TemporaryFolder root;
    auto* service = new ExtensionService("JPEG", ".jpg", MediaTypeImage);
    MediaServerFixture server { { service } };
    MediaPreviewCacheCleanerThread::disabled = true;
    ASSERT_TRUE(server->initPreviewCache(String((root / "previews").c_str()), "PreviewDatabase.tyc"));
    std::string share = root / "srv-share";
    std::filesystem::create_directory(share);
    if (!mountShare(share))
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): no share to take away";
    writeText(share + "/photo.jpg", "pretend jpeg bytes");
    FilePresenceCheck::shared().rememberMounts();
    String url((share + "/photo.jpg").c_str());
    Media* media = server->getMedia(url, 0);
    ASSERT_NE(media, nullptr);
    auto* preview = new MediaPreview;
    preview->retain();
    preview->mediaType = MediaTypeImage;
    media->setPreview(preview);
    preview->release();

    umount2(share.c_str(), MNT_DETACH);
    media->loadState = MediaLoadFailed;
    media->setErrorPreview();
    EXPECT_TRUE(media->offline.load());
    // Asked for again while the share is away, it stays offline and is not reloaded.
    int rechecks = service->rechecks.load();
    server->getMedia(url, 0)->release();
    EXPECT_TRUE(media->offline.load());
    EXPECT_EQ(service->rechecks.load(), rechecks);

    ASSERT_TRUE(mountShare(share));
    writeText(share + "/photo.jpg", "pretend jpeg bytes");
    server->getMedia(url, 0)->release();
    EXPECT_FALSE(media->offline.load());
    EXPECT_TRUE(media->volumeBack.load());
    EXPECT_EQ(service->rechecks.load(), rechecks + 1);
    media->release();
    umount2(share.c_str(), MNT_DETACH);
    MediaPreviewCacheCleanerThread::disabled = false;
}
