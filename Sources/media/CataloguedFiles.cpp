/*
 * Answers through an installable test, held in an atomic pointer.
 */
#include "media/CataloguedFiles.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<CataloguedFiles::Test> installedTest { nullptr };

} // namespace

void CataloguedFiles::install(Test test) { installedTest.store(test); }

bool CataloguedFiles::holds(const String& url)
{
    // Loaded once, so an install between check and call cannot matter.
    Test test = installedTest.load();
    return !test || test(url);
}

} // namespace orvel
