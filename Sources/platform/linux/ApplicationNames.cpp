/*
 * Holds both names in one mutex-guarded store, so a reader cannot meet a half-written name.
 */
#include "platform/linux/ApplicationNames.h"

#include <mutex>

namespace orvel {

namespace {

struct Names {
    std::mutex mutex;
    String application;
    String maker;
};

Names& names()
{
    // Built at the first call, so static initialisers elsewhere may use it.
    static Names names;
    return names;
}

} // namespace

void setApplicationNames(const String& application, const String& maker)
{
    std::lock_guard guard(names().mutex);
    names().application = application;
    names().maker = maker;
}

String applicationName()
{
    std::lock_guard guard(names().mutex);
    return names().application;
}

String makerName()
{
    std::lock_guard guard(names().mutex);
    return names().maker;
}

} // namespace orvel
