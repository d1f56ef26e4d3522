// Files copied with Copy File(s)... onto a disk that cannot take them: the report lists each
// with the system's reason (a read-only disk, no space left), in the program's language, its
// rows from the top of the list and long ones whole. With QUILLFRAME_SHOTS set to a folder, the
// reports are photographed there.

#include "e2e/support/JobReport.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <sys/mount.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Small tmpfs disks in the program's home, unmounted at the end.
class SmallDisks {
public:
    ~SmallDisks()
    {
        for (const fs::path& point : m_points)
            umount2(point.c_str(), MNT_DETACH);
    }
    // False where the test may not mount (it needs root).
    bool mount(const fs::path& point, bool readOnly)
    {
        fs::create_directories(point);
        if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=16k") != 0)
            return false;
        m_points.push_back(point);
        return !readOnly || ::mount("tmpfs", point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k") == 0;
    }

private:
    std::vector<fs::path> m_points;
};

struct Language {
    const char* code;
    const char* copyItem;
    const char* noSpace;
    const char* readOnly;
};

const Language english { "en", "Copy File(s)...", "There is no space left on the disk", "The disk is read-only" };
const Language french { "fr", "Copier le(s) fichier(s)...", "Il n'y a plus de place sur le disque",
    "Le disque est en lecture seule" };

class CopyReport : public testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        if (!disks.mount(home.path() / "Full", false) || !disks.mount(home.path() / "Read-only", true))
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root): the full and read-only disks are not tried";
    }

    // Pictures too large for the small disks, in a folder of a long name.
    std::vector<fs::path> makePictures(const fs::path& folder, int count)
    {
        fs::create_directories(folder);
        std::vector<fs::path> made;
        for (int index = 0; index < count; ++index) {
            fs::path picture = folder
                / ("Evening light over the harbour, taken from the old lighthouse, number " + std::to_string(index + 1)
                    + ".png");
            runFixtureTool({ "convert", "-size", "160x160", "plasma:", picture.string() });
            made.push_back(picture);
        }
        return made;
    }

    void startIn(const Language& language)
    {
        home.chooseLanguage(language.code);
        start();
    }

    // Imports the folder, selects all of it and copies it into the destination.
    void copyAll(const fs::path& folder, size_t count, const fs::path& destination, const Language& language)
    {
        importAndSelectAll(folder, count);
        program->ask({ { "command", "answerPanel" }, { "paths", { destination.string() } } });
        window->chooseMenuItem("Clip", language.copyItem);
    }

    static std::string row(const fs::path& file, const std::string& reason)
    {
        return file.filename().string() + ": " + reason + "      (" + file.string() + " )";
    }

    JobReport report() { return JobReport(*program, *window, *panels); }

    // Many files with long names and paths onto the full disk: every file is listed with the
    // reason, and nothing half-copied stays on the disk.
    void copyManyOntoTheFullDisk(const Language& language)
    {
        startIn(language);
        fs::path folder = home.path() / "Pictures of the whole summer at the sea, sorted by the day they were taken";
        std::vector<fs::path> pictures = makePictures(folder, 12);
        fs::path destination = home.path() / "Full";
        copyAll(folder, pictures.size(), destination, language);

        std::vector<std::string> rows = report().rows();
        std::vector<std::string> expected;
        for (const fs::path& picture : pictures)
            expected.push_back(row(picture, language.noSpace));
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
        report().photograph(std::string("copy-report-many-rows-") + language.code + ".png");
        EXPECT_TRUE(fs::is_empty(destination));
    }

    SmallDisks disks;
};

} // namespace

TEST_F(CopyReport, ACopyOntoAReadOnlyDiskGivesTheReason)
{
    startIn(english);
    std::vector<fs::path> pictures = makePictures(home.path() / "Harbour", 1);
    fs::path destination = home.path() / "Read-only";
    copyAll(home.path() / "Harbour", 1, destination, english);

    EXPECT_EQ(report().rows(), std::vector<std::string> { row(pictures[0], english.readOnly) });
    report().photograph("copy-report-one-row-en.png");
    EXPECT_TRUE(fs::is_empty(destination));
    EXPECT_TRUE(fs::exists(pictures[0]));
}

TEST_F(CopyReport, ACopyOntoAFullDiskListsEveryFileWithTheReason) { copyManyOntoTheFullDisk(english); }

TEST_F(CopyReport, TheReportOfAFullDiskIsInTheProgramsLanguage) { copyManyOntoTheFullDisk(french); }
