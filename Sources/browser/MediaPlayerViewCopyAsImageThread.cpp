/*
 * Runs the view's directCopyAsImage on its own thread, between a retain in the constructor and the
 * matching release in the destructor.
 */
#include "browser/MediaPlayerViewCopyAsImageThread.h"

#include "browser/MediaPlayerView.h"

namespace orvel {

MediaPlayerViewCopyAsImageThread::MediaPlayerViewCopyAsImageThread(MediaPlayerView* view)
    : ThreadObject(true)
    , m_view(view)
{
    m_view->retain();
}

MediaPlayerViewCopyAsImageThread::~MediaPlayerViewCopyAsImageThread() { m_view->release(); }

void MediaPlayerViewCopyAsImageThread::threadEntry() { m_view->directCopyAsImage(); }

} // namespace orvel
