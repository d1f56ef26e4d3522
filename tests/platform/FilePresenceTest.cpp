#include "platform/TemporaryFolder.h"

#include "core/FileSystemPath.h"
#include "platform/linux/FilePresence.h"
#include "platform/linux/MountTable.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace orvel;

namespace {

std::string mountInfoLine(const std::string& point)
{
    return "36 35 98:0 / " + point + " rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n";
}

// A check that reads a mount table the test writes, so that volumes come and go without root.
class FilePresenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        mounted({ "/", folder.path() + "/disk", folder.path() + "/share" });
        writeText(folder / "fstab", "# a comment\n/dev/sdb1 " + folder.path() + "/fixed\\040disk ext4 noauto 0 2\n"
                "/dev/sda2 none swap sw 0 0\n");
        check = std::make_unique<FilePresenceCheck>(folder / "mountinfo", folder / "fstab");
        for (const char* name : { "home/photos", "disk/sub", "share", "fixed disk", "emptied" })
            std::filesystem::create_directories(folder / name);
        for (const char* name : { "home/photos/here.jpg", "home/photos/other.jpg", "disk/root.jpg",
                 "disk/left underneath", "disk/sub/a.jpg", "share/s.jpg", "fixed disk/left underneath" })
            writeText(folder / name, "x");
        // Decomposed on disk, as names copied from other systems often are.
        writeText(folder / "home/photos/Cafe\xCC\x81.jpg", "x");
    }
    // Rewritten in place: the check keeps its descriptor of the table.
    void mounted(std::initializer_list<std::string> points)
    {
        std::string table;
        for (const std::string& point : points)
            table += mountInfoLine(point);
        std::ofstream(folder / "mountinfo", std::ios::trunc) << table;
    }
    FilePresence presence(const std::string& name) { return check->presenceOf(decodeFileSystemName(folder / name)); }

    TemporaryFolder folder;
    std::unique_ptr<FilePresenceCheck> check;
};

TEST_F(FilePresenceTest, OnlyAFileMissingFromItsFolderOnItsMountedVolumeIsDeleted)
{
    std::filesystem::remove(folder / "disk/root.jpg");
    struct Case {
        const char* name;
        FilePresence expected;
    };
    const Case cases[] = {
        { "home/photos/here.jpg", FilePresence::Present },
        { "home/photos/gone.jpg", FilePresence::Deleted },
        { "home/photos/Caf\xC3\xA9.jpg", FilePresence::Present },
        { "disk/root.jpg", FilePresence::Deleted },
        // A folder that is not there may be a share or a disk that is away.
        { "home/elsewhere/gone.jpg", FilePresence::Unreachable },
        { "emptied/gone.jpg", FilePresence::Unreachable },
        // A mount point of /etc/fstab that is not mounted now.
        { "fixed disk/gone.jpg", FilePresence::Unreachable },
    };
    for (const Case& c : cases)
        EXPECT_EQ(presence(c.name), c.expected) << c.name;
    EXPECT_EQ(check->presenceOf(String("/Volumes/NoSuchVolume/away.jpg")), FilePresence::Unreachable);
    EXPECT_EQ(check->presenceOf(String("relative/gone.jpg")), FilePresence::Unreachable);
}

TEST_F(FilePresenceTest, AVolumeThatWentAwayKeepsItsFilesUntilItComesBack)
{
    // Unmounted: what was on it is not to be seen, what lies underneath is.
    mounted({ "/", folder.path() + "/share" });
    std::filesystem::remove(folder / "disk/root.jpg");
    std::filesystem::remove_all(folder / "disk/sub");
    EXPECT_EQ(presence("disk/root.jpg"), FilePresence::Unreachable);
    EXPECT_EQ(presence("disk/sub/a.jpg"), FilePresence::Unreachable);
    // A volume whose name only starts like the absent one's is not covered by it.
    std::filesystem::create_directories(folder / "disk2");
    writeText(folder / "disk2/kept.jpg", "x");
    EXPECT_EQ(presence("disk2/gone.jpg"), FilePresence::Deleted);

    mounted({ "/", folder.path() + "/disk", folder.path() + "/share" });
    EXPECT_EQ(presence("disk/root.jpg"), FilePresence::Deleted);

    // No mount table to read: nothing is deleted.
    std::ofstream(folder / "mountinfo", std::ios::trunc);
    EXPECT_EQ(presence("home/photos/gone.jpg"), FilePresence::Unreachable);
}

TEST(MountTableTest, TablesAreReadWithTheirEscapes)
{
    std::istringstream mountInfo("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                 "40 22 0:50 / /media/anna/My\\040Card rw - vfat /dev/sdc1 rw\n"
                                 "41 22 0:51 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                                 "broken\n");
    EXPECT_EQ(MountTable::mountInfoPoints(mountInfo),
        (std::vector<std::string> { "/", "/media/anna/My Card", "/run/user/1000/gvfs" }));
    std::istringstream fstab("# <file system> <mount point>\nUUID=1 / ext4 defaults 0 1\n\n"
                             "//server/share /srv/photo\\040share cifs noauto 0 0\nUUID=2 none swap sw 0 0\n");
    EXPECT_EQ(MountTable::fstabPoints(fstab), (std::vector<std::string> { "/", "/srv/photo share" }));

    const std::vector<std::string> points { "/", "/home", "/home/anna/disk", "/run/user/1000/gvfs" };
    EXPECT_EQ(MountTable::nearestPoint(points, "/home/anna/disk/a.jpg"), "/home/anna/disk");
    EXPECT_EQ(MountTable::nearestPoint(points, "/home/anna/disk2/a.jpg"), "/home");
    EXPECT_EQ(MountTable::nearestPoint(points, "/home"), "/home");
    EXPECT_EQ(MountTable::nearestPoint(points, "/srv/a.jpg"), "/");
    EXPECT_EQ(MountTable::nearestPoint({ "/home" }, "/srv/a.jpg"), "");
}

} // namespace
