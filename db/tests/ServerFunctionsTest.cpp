// The statistics functions of the server: the row shapes the statistics window
// reads, with the owner's rights (fallback values, never a failure) and with a
// superuser's (the real disk and backup folder).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "DbTestSupport.h"

using KVDbTest::value;

namespace
{
    std::vector<long long> column(pqxx::transaction_base& t, const std::string& sql)
    {
        std::vector<long long> out;
        for (const auto& row : t.exec(sql))
            out.push_back(row[0].as<long long>());
        return out;
    }

    // A folder the server can read, with files of given names, sizes and times.
    class BackupFolder
    {
    public:
        BackupFolder()
        {
            char pattern[] = "/tmp/kv-backups.XXXXXX";
            const char* made = ::mkdtemp(pattern);
            if (made == nullptr)
                throw std::runtime_error("mkdtemp failed");
            path = made;
            ::chmod(path.c_str(), 0755);
        }
        ~BackupFolder()
        {
            for (const std::string& file : files)
                std::remove(file.c_str());
            ::rmdir(path.c_str());
        }
        void add(const std::string& name, std::size_t size, long long mtime)
        {
            const std::string file = path + "/" + name;
            std::ofstream(file) << std::string(size, 'x');
            ::chmod(file.c_str(), 0644);
            const struct utimbuf times = {static_cast<time_t>(mtime), static_cast<time_t>(mtime)};
            ::utime(file.c_str(), &times);
            files.push_back(file);
        }

        std::string path;

    private:
        std::vector<std::string> files;
    };

    class ServerFunctionsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            owner = KVDbTest::connect();
            admin = KVDbTest::connect_admin();
            folder.add("ostravik-daily-1.sql.gz", 100, 1780000000);
            folder.add("ostravik-daily-2.sql.gz", 200, 1780086400);
            folder.add("ostravik-hourly-7.sql.gz", 50, 1780090000);
            folder.add("README", 10, 1779990000);
        }

        std::unique_ptr<pqxx::connection> owner;
        std::unique_ptr<pqxx::connection> admin;
        BackupFolder folder;
    };
}

TEST_F(ServerFunctionsTest, OwnerGetsWellFormedFallbacksAndSeesNoFiles)
{
    pqxx::work t(*owner);
    // The owner may point at the folder but has no right to read it.
    t.exec("SET LOCAL kelvane.backup_directory = " + t.quote(folder.path));

    const std::vector<long long> disk = column(t, "SELECT * FROM get_disk_space()");
    // The disk cannot be seen: no units of a real size, not a full disk of the database's size.
    EXPECT_EQ(disk, (std::vector<long long>{0, 0, std::stoll(value(t, "SHOW block_size"))}));

    EXPECT_EQ(value(t, "SELECT get_backup_dir_size() AS size"), "0");
    EXPECT_EQ(column(t, "SELECT get_backup_file_info()"), (std::vector<long long>{0, 0, 0, 0, 0}));
}

TEST_F(ServerFunctionsTest, WithTheRightsTheyMeasureDiskAndBackupFolder)
{
    pqxx::work t(*admin);
    t.exec("SET LOCAL kelvane.backup_directory = " + t.quote(folder.path + "/"));

    const std::vector<long long> disk = column(t, "SELECT * FROM kelvane.get_disk_space()");
    ASSERT_GE(disk.size(), 3u);
    EXPECT_GT(disk[0], 0) << "a real disk has free space";
    EXPECT_LE(disk[0], disk[1]);
    EXPECT_EQ(disk[2], 1024);

    EXPECT_EQ(value(t, "SELECT kelvane.get_backup_dir_size() AS size"), "360") << "every file of the folder";
    // daily, hourly, oldest and newest backup, size of the newest; README is no backup
    EXPECT_EQ(column(t, "SELECT kelvane.get_backup_file_info()"),
              (std::vector<long long>{2, 1, 1780000000, 1780090000, 50}));
}

TEST_F(ServerFunctionsTest, AMissingBackupFolderGivesZeros)
{
    pqxx::work t(*admin);
    t.exec("SET LOCAL kelvane.backup_directory = " + t.quote(folder.path + "/does-not-exist"));
    EXPECT_EQ(value(t, "SELECT kelvane.get_backup_dir_size() AS size"), "0");
    EXPECT_EQ(column(t, "SELECT kelvane.get_backup_file_info()"), (std::vector<long long>{0, 0, 0, 0, 0}));
}
