// The table lock between processes, and the trace binding.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "VtxTestSupport.h"
#include "VTXDCAccess/VtxFileLock.h"
#include "support/Eventually.h"

using namespace vtxtest;

namespace {

// A reader process: "lock" takes the shared lock and holds it, "unlock"
// releases it, "top" reads the info's top sequence number under it.
std::unique_ptr<Child> startLockReader(const std::string& lockPath, const std::string& info)
{
    return std::make_unique<Child>([lockPath, info] {
        vtxdbFileLock* lock = mmfInfo::vtxdbOpenLock(lockPath.c_str());
        return Child::Handler([lock, info](const std::string& line) -> std::string {
            if (lock == nullptr) return "nolock";
            if (line == "lock") return mmfInfo::vtxdbLock(lock) ? "locked" : "failed";
            if (line == "unlock") return mmfInfo::vtxdbUnlock(lock) ? "unlocked" : "failed";
            if (line == "top") {
                const auto b = shmBytes(info);
                return std::to_string(i32(b, 32));
            }
            return "?";
        });
    });
}

// True when this process waits for a record lock on the file.
bool waitingForLock(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string pid = std::to_string(::getpid());
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") == std::string::npos || line.find("POSIX") == std::string::npos) continue;
        std::istringstream in(line);
        std::string word;
        std::vector<std::string> words;
        while (in >> word) words.push_back(word);
        // "N: -> POSIX ADVISORY WRITE pid maj:min:inode start end"
        for (size_t k = 0; k + 1 < words.size(); ++k)
            if (words[k] == "WRITE" && words[k + 1] == pid && k + 2 < words.size() &&
                words[k + 2].size() > std::to_string(st.st_ino).size() &&
                words[k + 2].substr(words[k + 2].rfind(':') + 1) == std::to_string(st.st_ino))
                return true;
    }
    return false;
}

}  // namespace

TEST(StatusTableLock, AReaderHoldingItsSharedLockMakesTheWriterWait)
{
    TableRoot root;
    PlexorLineTable t(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(t.createMMF());
    PlexorLineElement e;
    ASSERT_EQ(t.AddNewElement(e), 1);
    auto reader = startLockReader(t.lockName(), t.infoFileName());
    auto second = startLockReader(t.lockName(), t.infoFileName());
    ASSERT_EQ(reader->ask("lock"), "locked");
    // Readers do not exclude each other.
    EXPECT_EQ(second->ask("lock"), "locked");
    EXPECT_EQ(second->ask("unlock"), "unlocked");

    std::atomic<int> added{-1};
    std::thread writer([&] { added = t.AddNewElement(e); });
    ASSERT_TRUE(eventually([&] { return waitingForLock(t.lockName()); })) << "the writer never waited";
    EXPECT_EQ(added.load(), -1);
    EXPECT_EQ(reader->ask("top"), "1");
    EXPECT_EQ(reader->ask("unlock"), "unlocked");
    writer.join();
    EXPECT_EQ(added.load(), 2);
    EXPECT_EQ(reader->ask("top"), "2");
}

TEST(StatusTableLock, LockFilesOfWriterAndReader)
{
    TableRoot root;
    const std::string path = root.file("/dev/shm/Global\\TESTLOCKID");
    EXPECT_EQ(mmfInfo::vtxdbOpenLock(path.c_str()), nullptr);
    vtxdbFileLock* writer = mmfInfo::vtxdbCreateLock(path.c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->m_FileCreated);
    vtxdbFileLock* reader = mmfInfo::vtxdbOpenLock(path.c_str());
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->m_FileCreated);
    mmfInfo::vtxdbCloseLock(reader);
    EXPECT_EQ(reader, nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
    mmfInfo::vtxdbCloseLock(writer);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A link planted at the lock's name is replaced, its target untouched.
    const std::string target = root.file("/target");
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, path);
    writer = mmfInfo::vtxdbCreateLock(path.c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    mmfInfo::vtxdbCloseLock(writer);
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
    EXPECT_FALSE(mmfInfo::vtxdbLock(nullptr));
}

TEST(StatusTableTrace, BindingCategoryCutsAndScopes)
{
    SdiCapture& sdi = Traced::capture();
    sdi.clear();
    CTITRACE(vtxtrace::kError, "before %d", 1);
    DBTRACE(vtxtrace::kError, "before %d", 2);
    EXPECT_TRUE(sdi.lines().empty());
    {
        Traced traced;
        CTITRACE(vtxtrace::kError, "cti %d", 3);
        DBTRACE(vtxtrace::kSignificant, "db %s", "four");
        CTITRACE(vtxtrace::kDetailed, "device %s", "SEP%s%n%d");
        CTITRACE(vtxtrace::kError, "%s", std::string(2000, 'x').c_str());
        {
            VTXCTIAccessScope scope(("VtxPlexorAccess::" + std::string(100, 'n')).c_str());
        }
        const auto lines = sdi.lines();
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], std::make_pair(0x10000 | 0x800, std::string("cti 3")));
        EXPECT_EQ(lines[1], std::make_pair(0x80000 | 0x800, std::string("db four")));
        EXPECT_EQ(lines[2].second, "device SEP%s%n%d");
        EXPECT_EQ(lines[3].second, std::string(1023, 'x'));
        const std::string name77 = ("VtxPlexorAccess::" + std::string(100, 'n')).substr(0, 77);
        EXPECT_EQ(lines[4], std::make_pair(0x100000 | 0x800, "-->" + name77));
        EXPECT_EQ(lines[5], std::make_pair(0x100000 | 0x800, "<--" + name77));
    }
    sdi.clear();
    CTITRACE(vtxtrace::kError, "after");
    DBTRACE(vtxtrace::kError, "after");
    EXPECT_TRUE(sdi.lines().empty());
    EXPECT_EQ(VTXTraceSingleton::instance().getTraceObject(), nullptr);
}
