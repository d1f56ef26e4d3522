// The program's memory as it goes through many pictures, for the figures alone: a folder of
// QUILLFRAME_MEMORY_ITEMS JPEGs (2000, 8000...) imported, the catalogue saved and opened
// again, a slideshow of its first 500 pictures. Each step prints the resident memory and its
// peak, read from /proc; none of it is asserted. Without the variable the measure is skipped.

#include "e2e/support/PictureShow.h"
#include "e2e/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <thread>

using namespace e2e;
namespace fs = std::filesystem;

using std::chrono::minutes;

namespace {

// With QUILLFRAME_MEMORY_PAUSE=S, S seconds to read the program's maps and heaps at a step:
// each step names the pid it holds, which a restart changes.
void pauseForInspection(ProgramSession& session, const std::string& step)
{
    const char* pause = std::getenv("QUILLFRAME_MEMORY_PAUSE");
    if (!pause)
        return;
    std::cout << "[memory] " << step << ", pid " << session.program->pid() << std::endl;
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(pause)));
}

} // namespace

TEST(MemoryFigures, AnImportARestartAndASlideshow)
{
    const char* items = std::getenv("QUILLFRAME_MEMORY_ITEMS");
    if (!items)
        GTEST_SKIP() << "set QUILLFRAME_MEMORY_ITEMS to the number of pictures to measure with";
    const int count = std::atoi(items);
    const int shown = std::min(count, 500);
    ProgramSession session;
    fs::path folder = session.home.path() / "Noise";
    makeManyPictures(folder, count);
    auto report = [&](const std::string& step, const ProcessMemory& memory) {
        json media = session.program->ask("media");
        std::cout << "[memory] " << step << ": " << memory.text() << ", media held " << media["all"] << " of which "
                  << media["large"] << " loaded" << std::endl;
    };

    session.start();
    report("started, empty catalogue", settledMemoryOf(session));
    importPictures(session, folder, count, minutes(60));
    report("after the import of " + std::to_string(count), settledMemoryOf(session));
    // The media the import parked go back three seconds after it.
    session.program->waitUntil(
        [&] { return session.program->ask("media")["all"].get<int>() <= count / 10; }, "the parked media to go",
        minutes(5));
    session.program->waitForTicks(100);
    report("after the import, settled", settledMemoryOf(session));
    // And once nearly all of them went: what the import keeps then is its own.
    session.program->waitUntil(
        [&] { return session.program->ask("media")["all"].get<int>() <= 100; }, "nearly all parked media to go",
        minutes(5));
    session.program->waitForTicks(100);
    report("after the import, media given back", settledMemoryOf(session));
    pauseForInspection(session, "after the import");
    session.quitSaving();

    session.start();
    session.program->waitUntil(
        [&] { return session.panels->currentCatalogue()["items"] == count; }, "the catalogue's items", minutes(5));
    report("after a restart", settledMemoryOf(session));
    pauseForInspection(session, "after a restart");
    selectAllOf(session, "Noise", "photo00000", count);
    report("all selected", settledMemoryOf(session));
    startQuickSlideshow(session);
    ProcessMemory highest;
    watchSlideshow(session, shown, minutes(30), [&] {
        ProcessMemory now = memoryOf(session);
        highest.residentKB = std::max(highest.residentKB, now.residentKB);
    });
    report("highest during the slideshow", { highest.residentKB, highest.residentKB });
    ProcessMemory after = settledMemoryOf(session);
    report("after the slideshow", after);
    session.program->waitUntil(
        [&] { return session.program->ask("media")["large"].get<int>() <= 4; }, "the show's pictures to be given back",
        minutes(1));
    report("after the slideshow, settled", settledMemoryOf(session));
}
