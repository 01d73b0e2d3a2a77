// The status file pair: the owner's files, the reader's test from another
// process, a crashed owner, the generic pair, a second owner, and a status
// file too short to map.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "VTXDCAccess/StatusFiles.h"
#include "VtxTestSupport.h"
#include "support/Eventually.h"

using namespace vtxtest;

namespace {

// A process that asks PlexorisUp (or GENisUp for an id) and answers
// "up START STATE" or "down", and whether it traced a line.
std::unique_ptr<Child> startAsker()
{
    return std::make_unique<Child>([] {
        Traced::capture();
        installVtxTraceBinding();
        return Child::Handler([](const std::string& line) -> std::string {
            if (line.rfind("traced ", 0) == 0) return Traced::capture().has(line.substr(7)) ? "1" : "0";
            int32_t start = 0, state = 0;
            const bool up = line.rfind("gen ", 0) == 0 ? mmfControl::GENisUp(std::stoi(line.substr(4)), start, state)
                                                       : mmfControl::PlexorisUp(start, state);
            return up ? "up " + std::to_string(start) + " " + std::to_string(state) : "down";
        });
    });
}

std::unique_ptr<Child> startOwner(int id)
{
    return std::make_unique<Child>([id] {
        auto owner = std::make_shared<mmfControl>(static_cast<MMFprocessId>(id));
        return Child::Handler([owner](const std::string& line) -> std::string {
            if (line == "raise") {
                owner->updatePlexorStateId();
                owner->updateGENStateId();
            }
            return std::to_string(owner->plexorStateId());
        });
    });
}

bool someoneWaitsOn(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(StatusFiles, OwnerReaderAndEnd)
{
    TableRoot root;
    const int32_t before = static_cast<int32_t>(::time(nullptr));
    auto owner = startOwner(PLEXORMMF);
    ASSERT_EQ(owner->ask("state"), "0");
    const auto file = shmBytes(plexorShmName("DVN_PlexorstatusFile"));
    ASSERT_EQ(file.size(), 8u);
    EXPECT_GE(i32(file, 0), before);
    EXPECT_EQ(i32(file, 4), 0);
    EXPECT_TRUE(std::filesystem::exists(root.file("/dev/shm/DVN_PlexorstatusLock")));
    auto asker = startAsker();
    EXPECT_EQ(asker->ask("plexor"), "up " + std::to_string(i32(file, 0)) + " 0");
    for (int i = 0; i < 3; ++i) owner->ask("raise");
    EXPECT_EQ(asker->ask("plexor"), "up " + std::to_string(i32(file, 0)) + " 3");
    EXPECT_EQ(owner->quit(), 0);
    EXPECT_TRUE(shmBytes(plexorShmName("DVN_PlexorstatusFile")).empty());
    EXPECT_FALSE(std::filesystem::exists(root.file("/dev/shm/DVN_PlexorstatusLock")));
    EXPECT_EQ(asker->ask("plexor"), "down");
}

TEST(StatusFiles, CrashedOwnerLeavesItsFilesAndReadsDown)
{
    TableRoot root;
    auto owner = startOwner(PLEXORMMF);
    ASSERT_EQ(owner->ask("state"), "0");
    owner->kill9();
    EXPECT_EQ(shmBytes(plexorShmName("DVN_PlexorstatusFile")).size(), 8u);
    EXPECT_TRUE(std::filesystem::exists(root.file("/dev/shm/DVN_PlexorstatusLock")));
    auto asker = startAsker();
    EXPECT_EQ(asker->ask("plexor"), "down");
    EXPECT_EQ(asker->ask("traced Plexor down? Plexor crashed??"), "1");
    ::shm_unlink(plexorShmName("DVN_PlexorstatusFile").c_str());
}

TEST(StatusFiles, GenericPairOfAnotherId)
{
    TableRoot root;
    auto owner = startOwner(6);
    ASSERT_EQ(owner->ask("raise"), "0");
    EXPECT_EQ(shmBytes(plexorShmName("DVN_GENstatusFile.6")).size(), 8u);
    EXPECT_TRUE(std::filesystem::exists(root.file("/dev/shm/DVN_GENstatusLock_6")));
    auto asker = startAsker();
    const std::string up = asker->ask("gen 6");
    EXPECT_EQ(up.substr(0, 3), "up ");
    EXPECT_EQ(up.substr(up.rfind(' ')), " 1");
    EXPECT_EQ(asker->ask("plexor"), "down");
    EXPECT_EQ(owner->quit(), 0);
    EXPECT_TRUE(shmBytes(plexorShmName("DVN_GENstatusFile.6")).empty());
    EXPECT_EQ(asker->ask("gen 6"), "down");
}

TEST(StatusFiles, SecondOwnerWaitsForTheFirst)
{
    TableRoot root;
    auto first = startOwner(PLEXORMMF);
    ASSERT_EQ(first->ask("state"), "0");
    // The second's constructor runs in its set-up, before it answers.
    std::unique_ptr<Child> second;
    std::thread starter([&] { second = startOwner(PLEXORMMF); });
    const std::string lock = root.file("/dev/shm/DVN_PlexorstatusLock");
    EXPECT_TRUE(eventually([&] { return someoneWaitsOn(lock); }));
    EXPECT_EQ(first->quit(), 0);
    starter.join();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ready, "ready");
    EXPECT_EQ(second->ask("state"), "0");
    auto asker = startAsker();
    EXPECT_EQ(asker->ask("plexor").substr(0, 3), "up ");
    EXPECT_EQ(second->quit(), 0);
    EXPECT_TRUE(shmBytes(plexorShmName("DVN_PlexorstatusFile")).empty());
}

TEST(StatusFiles, ShortStatusFileIsNotMapped)
{
    TableRoot root;
    // A helper holds the lock, as an owner between its lock and its sizing.
    Child helper([&root] {
        const std::string path = root.file("/dev/shm/DVN_PlexorstatusLock");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
        struct flock f {};
        f.l_type = F_WRLCK;
        f.l_len = 1;
        ::fcntl(fd, F_SETLKW, &f);
        const int shm = ::shm_open(plexorShmName("DVN_PlexorstatusFile").c_str(), O_RDWR | O_CREAT, 0644);
        ::close(shm);
        return Child::Handler([](const std::string&) { return "held"; });
    });
    ASSERT_EQ(helper.ask("x"), "held");
    auto asker = startAsker();
    EXPECT_EQ(asker->ask("plexor"), "down");
    EXPECT_EQ(asker->ask("traced PlexorisUp: map MMF failed"), "1");
    ::shm_unlink(plexorShmName("DVN_PlexorstatusFile").c_str());
}
