#pragma once

#include <deque>
#include <set>
#include <string>

namespace orvel {

// The kernel's change notification for folders (inotify), in the shape the folder watcher
// expects of it: a watched folder is reported when entries appear in it, leave it or are
// renamed in it, when its own attributes change, and when it is deleted, moved or its file
// system goes away. All changes of one folder between two reads come back as one report.
//
// One thread uses the queue; only `wake` may be called from others.
class FolderEventQueue {
public:
    FolderEventQueue();
    ~FolderEventQueue();

    FolderEventQueue(const FolderEventQueue&) = delete;
    FolderEventQueue& operator=(const FolderEventQueue&) = delete;

    // False when the kernel gave no queue: nothing can be watched then.
    bool isOpen() const { return m_inotify >= 0; }

    // A token for the object at the path (bytes as the system takes them), or -1 when it
    // cannot be watched (missing, no permission, no watches left). The same object asked
    // under two paths gives the same token.
    int watch(const std::string& path);
    // Ends a token's watch; a token the kernel already ended is ignored.
    void unwatch(int token);

    struct Change {
        // -1: nothing changed before the wait ended.
        int token { -1 };
        // The kernel ended the watch (the folder was deleted or its file system unmounted):
        // the token reports nothing more.
        bool ended { false };
    };
    // Waits at most `seconds` for a change and hands out the oldest one not yet handed out.
    Change waitForChange(double seconds);
    // A wait in progress, or the next one, returns at once.
    void wake();

private:
    void readEvents();
    void noteChanged(int token);
    // Events were lost: every watched folder may have changed.
    void noteAllChanged();

    int m_inotify { -1 };
    int m_wakeEvent { -1 };
    std::set<int> m_tokens;
    // Tokens in the order they first changed since handed out; each at most once.
    std::deque<int> m_changed;
    std::set<int> m_ended;
};

} // namespace orvel
