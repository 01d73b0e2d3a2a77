// A writer process and a reader process of one counter class: the crash
// check, opening and synchronising, and the process lock.
#include <gtest/gtest.h>

#include <cerrno>

#include "PiClassFixture.h"
#include "serviceability/pi/pbase/ProcessMutex.h"

using namespace pitest;

namespace {

ClassSpec singletonSpec()
{
    ClassSpec s;
    s.className = L"Single";
    s.singleton = true;
    s.counters = 2;
    return s;
}

// A reading side in the test's own process, with the library's trace and debug output captured.
// The members' order matters: the side is declared last and so is destroyed before the spec and
// the traces it may still use.
struct Reader {
    RecordingTrace trace;
    DebugCapture debug;
    ClassSpec spec;
    std::unique_ptr<ClassSide> side;
    explicit Reader(ClassSpec s) : spec(std::move(s))
    {
        // Registration comes before the side is built, so that messages from its construction are
        // recorded too.
        CPITraceBase::instance().AddITraceObjWithAsssociatedName(spec.category, &trace, true);
        side = std::make_unique<ClassSide>(spec, false);
    }
    // The entry is removed before the members go, so the registry does not keep a pointer to a
    // destroyed trace.
    ~Reader() { CPITraceBase::instance().RemoveITraceObjWithAsssociatedName(spec.category); }
    CPIClass& c() { return *side->cls; }
    ExAppCrashCheck& crash() { return *side->crash; }
    // Renders each instance as "index=name", for example "1=inst1", so that one comparison checks
    // indexes, names and order together.
    std::vector<std::wstring> names(bool includeDeleted = false)
    {
        std::list<tagPIInstanceNameIndex> list;
        EXPECT_EQ(c().getInstances(list, includeDeleted), 0);
        std::vector<std::wstring> out;
        for (const auto& e : list) out.push_back(std::to_wstring(e.instanceIndex) + L"=" + e.instanceName);
        return out;
    }
    unsigned value(unsigned instance, unsigned counter)
    {
        // The odd start value keeps a read that stores nothing from looking like a counter of 0.
        unsigned v = 0xFFFF;
        EXPECT_EQ(c().readValue(instance, counter, v), 0);
        return v;
    }
};

TEST(CounterCrashCheck, NoWriterEverRan)
{
    PrivateRoot root;
    ClassSpec spec;
    Reader r(spec);
    int pid = 0;
    // The same answer is given for a killed writer; only isWriterCrashed() tells the two apart,
    // and here it must be false.
    EXPECT_EQ(r.crash().isWriterRunning(pid), SEE_NOT_RUNNING);
    EXPECT_FALSE(r.crash().isWriterCrashed(false));
    EXPECT_EQ(r.c().openMMF(), -1);
    EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_CLOSED);
    EXPECT_TRUE(r.trace.has("ProcessMutex lock doesn't exist yet"));
}

// One reader object lives through the whole life of a writer: running, killed, replaced after a
// crash, replaced between two checks, and ended normally. The steps depend on each other, since
// the reader remembers the process id it saw last.
TEST(CounterCrashCheck, RunningKilledRestartedAndEndedWriterAreToldApart)
{
    PrivateRoot root;
    ClassSpec spec;
    root.region(dataRegion(spec));
    auto writer = startWriter(spec);
    ASSERT_EQ(writer->ask("create 0 inst0"), "0");
    ASSERT_EQ(writer->ask("create 1 inst1"), "0");
    ASSERT_EQ(writer->ask("set 1 2 42"), "0");
    ASSERT_EQ(writer->ask("crashed"), "0");
    EXPECT_EQ(writer->ask("self"), std::to_string(SEE_RUNNING_MESELF));

    Reader r(spec);
    int pid = 0;
    // The first check reports a reboot because this reader has not seen the writer's process id
    // before. The second finds the same id and reports a continuous run.
    EXPECT_EQ(r.crash().isWriterRunning(pid), SEE_REBOOTED);
    EXPECT_EQ(pid, writer->pid());
    EXPECT_EQ(r.crash().isWriterRunning(pid), SEE_RUNNING_CONTINUOUS);
    ASSERT_EQ(r.c().openMMF(), 0);
    EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_OPENED);
    EXPECT_EQ(r.names(), (std::vector<std::wstring>{L"0=inst0", L"1=inst1"}));
    EXPECT_EQ(r.value(1, 2), 42u);
    EXPECT_EQ(r.c().maxCreatedInstanceIndex(), 1);

    // Changes reach an open reader through the ring.
    ASSERT_EQ(writer->ask("delete 0"), "0");
    ASSERT_EQ(writer->ask("create 2 inst2"), "0");
    // The flag stays set until openMMF() has taken in the ring's new entries; the call on an
    // already open class synchronises it.
    EXPECT_TRUE(r.c().isInstancesChanged());
    ASSERT_EQ(r.c().openMMF(), 0);
    EXPECT_FALSE(r.c().isInstancesChanged());
    EXPECT_EQ(r.names(), (std::vector<std::wstring>{L"1=inst1", L"2=inst2"}));
    // A deleted instance keeps its index and its "-Rem-" name, and is listed only when deleted
    // ones are asked for.
    EXPECT_EQ(r.names(true), (std::vector<std::wstring>{L"0=-Rem-inst0", L"1=inst1", L"2=inst2"}));
    EXPECT_TRUE(r.c().isInstanceStringValid(L"inst2"));
    EXPECT_FALSE(r.c().isInstanceStringValid(L"inst0"));

    // Killed: the files stay, the lock goes.
    writer->kill9();
    EXPECT_EQ(r.crash().isWriterRunning(pid), SEE_NOT_RUNNING);
    EXPECT_TRUE(r.crash().isWriterCrashed(false));
    // The crash has a result code of its own, while a reader that found no writer at all gets -1
    // and the closed state.
    EXPECT_EQ(r.c().openMMF(), PI_RESULT_WRITER_CRASHED);
    EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_CRASHED);
    unsigned v = 7;
    // An ordinary class refuses reads after a crash. A singleton answers 0 instead, as a later
    // test shows.
    EXPECT_EQ(r.c().readValue(1, 2, v), -1);
    // Clearing first makes sure that the lines found below come from the dump and not from earlier
    // opens.
    r.trace.clear();
    EXPECT_EQ(r.c().dumpPIInstancesDef(true), 0);
    EXPECT_TRUE(r.trace.has("Uncleaned instances image from last crash"));
    EXPECT_TRUE(r.trace.has("InstanceName=inst1"));
    EXPECT_TRUE(r.trace.has("InstanceName=-Rem-inst0"));

    // The next writer finds the crash and takes the file over.
    writer = startWriter(spec);
    // The first writer answered "0" to the same question; this one finds the file its killed
    // predecessor left behind.
    EXPECT_EQ(writer->ask("crashed"), "1");
    ASSERT_EQ(writer->ask("create 0 fresh"), "0");
    ASSERT_EQ(r.c().openMMF(), 0);
    EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_OPENED);
    // Nothing of the old image remains: inst1 and inst2 are gone, and index 0 belongs to the new
    // writer's instance.
    EXPECT_EQ(r.names(), (std::vector<std::wstring>{L"0=fresh"}));
    auto crash = fileBytes(root.file(lockName(spec.category) + "_crash_checker_mmf"));
    EXPECT_EQ(u32(crash, 0), static_cast<uint32_t>(writer->pid()));

    // Restarted between two checks: both ids in the text, and an open reader
    // reopens although the names did not change.
    const pid_t first = writer->pid();
    writer->kill9();
    writer = startWriter(spec);
    ASSERT_EQ(writer->ask("create 0 second"), "0");
    r.debug.clear();
    ASSERT_EQ(r.c().openMMF(), 0);
    EXPECT_TRUE(r.debug.has("writer rebooted from (" + std::to_string(first) + ") to (" +
                            std::to_string(writer->pid()) + ")"));
    EXPECT_TRUE(r.trace.has("writer rebooted"));
    EXPECT_EQ(r.names(), (std::vector<std::wstring>{L"0=second"}));

    // Ended normally: the file is gone, nothing crashed.
    EXPECT_EQ(writer->quit(), 0);
    EXPECT_NE(::access(root.file(lockName(spec.category) + "_crash_checker_mmf").c_str(), F_OK), 0);
    EXPECT_EQ(r.crash().isWriterRunning(pid), SEE_NOT_RUNNING);
    EXPECT_FALSE(r.crash().isWriterCrashed(false));
    // Opening succeeds with the state PI_MMF_NOEXIST, which differs from the -1 and PI_MMF_CLOSED
    // of a reader that never saw a writer.
    EXPECT_EQ(r.c().openMMF(), 0);
    EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_NOEXIST);
    EXPECT_TRUE(r.names().empty());
    r.trace.clear();
    EXPECT_EQ(r.c().dumpPIInstancesDef(true), 0);
    EXPECT_TRUE(r.trace.has("NO INSTANCES"));
}

TEST(CounterCrashCheck, CrashedSingletonReadsZero)
{
    PrivateRoot root;
    ClassSpec single = singletonSpec();
    root.region(dataRegion(single));
    auto writer = startWriter(single);
    ASSERT_EQ(writer->ask("create 0 only"), "0");
    ASSERT_EQ(writer->ask("set 0 1 5"), "0");
    Reader r(single);
    ASSERT_EQ(r.c().openMMF(), 0);
    EXPECT_EQ(r.value(0, 1), 5u);
    writer->kill9();
    EXPECT_EQ(r.c().openMMF(), PI_RESULT_WRITER_CRASHED);
    // Starting at 7 shows that the read really stores the 0 and does not merely leave the variable
    // alone.
    unsigned v = 7;
    EXPECT_EQ(r.c().readValue(0, 1, v), 0);
    EXPECT_EQ(v, 0u);
}

TEST(CounterCrashCheck, ReaderRebuildsWhenTheRingWrappedPastIt)
{
    PrivateRoot root;
    ClassSpec spec;
    // One initial unit gives the smallest ring of this class, 80 * (1 + 1) = 160 entries, so that
    // it can be overrun with few requests.
    spec.initial = 1;
    spec.incremental = 1;
    root.region(dataRegion(spec));
    auto writer = startWriter(spec);
    ASSERT_EQ(writer->ask("create 0 a"), "0");
    Reader r(spec);
    ASSERT_EQ(r.c().openMMF(), 0);
    // 160 entries in the ring; 161 changes overrun the reader.
    for (int k = 0; k < 80; ++k) {
        ASSERT_EQ(writer->ask("delete 0"), "0");
        ASSERT_EQ(writer->ask("create 0 a" + std::to_string(k)), "0");
    }
    // The loop made 80 * 2 = 160 changes since the reader's open; this one is the 161st.
    ASSERT_EQ(writer->ask("create 1 b"), "0");
    ASSERT_EQ(r.c().openMMF(), 0);
    EXPECT_TRUE(r.trace.has("more than 2 rounds change detected"));
    // The list comes out right although ring entries were overwritten: the reader rebuilds it and
    // sees only the last name given to index 0.
    EXPECT_EQ(r.names(), (std::vector<std::wstring>{L"0=a79", L"1=b"}));
    EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_OPENED);
}

TEST(CounterCrashCheck, RunningWriterWithoutItsDataRegionFailsTheOpen)
{
    PrivateRoot root;
    ClassSpec spec;
    root.region(dataRegion(spec));
    auto writer = startWriter(spec);
    ASSERT_EQ(writer->ask("create 0 a"), "0");
    // Only the region's name is removed. The writer still runs and holds its lock, so the reader
    // finds a live writer without data and must report an open error, neither closed nor crashed.
    ASSERT_EQ(MMFList::removeMem(dataRegion(spec).c_str()), 0);
    Reader r(spec);
    EXPECT_EQ(r.c().openMMF(), -1);
    EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_OPENERROR);
    EXPECT_TRUE(r.trace.has("unknown error in initialization process of MemMgr"));
    std::list<tagPIInstanceNameIndex> list;
    EXPECT_EQ(r.c().getInstances(list, true), PI_RESULT_NOT_OPEN);
}

TEST(CounterCrashCheck, ForgedRegionsAreReadWithinTheirBounds)
{
    PrivateRoot root;
    ClassSpec spec;
    root.region(dataRegion(spec));
    auto writer = startWriter(spec);
    ASSERT_EQ(writer->ask("create 0 a"), "0");
    ASSERT_EQ(writer->ask("set 0 2 9"), "0");
    // The test writes straight into the live region, past the writer, to give the reader header
    // and unit values that the writer would not produce.
    int fd = ::shm_open(plexorShmName(dataRegion(spec)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // A failed assertion in this lambda is recorded but leaves only the lambda, not the test.
    auto poke = [&](off_t at, uint32_t value) { ASSERT_EQ(::pwrite(fd, &value, 4, at), 4); };

    // A name that fills all 256 characters without a NUL.
    for (int k = 0; k < 256; ++k) poke(28 + 4 + 4 * k, 'n');
    {
        Reader r(spec);
        ASSERT_EQ(r.c().openMMF(), 0);
        auto names = r.names();
        ASSERT_EQ(names.size(), 1u);
        // The reader returns 255 characters and does not run on into the fields behind the name.
        EXPECT_EQ(names[0], L"0=" + std::wstring(255, L'n'));
    }
    // An object size that holds no third counter.
    poke(16, 1044 + 4);
    {
        Reader r(spec);
        ASSERT_EQ(r.c().openMMF(), 0);
        unsigned v = 0;
        EXPECT_EQ(r.c().readValue(0, 0, v), 0);
        EXPECT_EQ(r.c().readValue(0, 2, v), -1);
    }
    // More units than the region holds.
    poke(16, 1044 + 12);
    poke(12, 1000);
    {
        Reader r(spec);
        EXPECT_EQ(r.c().openMMF(), -1);
        EXPECT_EQ(r.c().isMmfOpened(), PI_MMF_OPENERROR);
    }
    ::close(fd);
}

// A child that holds a file's record lock as a writer until told otherwise.
std::unique_ptr<Child> lockHolder(const std::string& path)
{
    // Record locks belong to a process and do not conflict within one, so the other holder has to
    // be a child. It answers with the lock call's result, "0" or "-1".
    return std::make_unique<Child>([path]() -> Child::Handler {
        auto m = std::make_shared<ACE_RWX_Process_Mutex>(path.c_str(), true, O_RDWR | O_CREAT, 0666, 0);
        return [m](const std::string& line) -> std::string {
            if (line == "lock") return std::to_string(m->acquire());
            if (line == "unlock") return std::to_string(m->release());
            if (line == "try") return std::to_string(m->tryacquire());
            return "?";
        };
    });
}

TEST(CounterProcessLock, ReaderOpensTheFileOnceAWriterMadeItAndWaitsForTheWriter)
{
    PrivateRoot root;
    const std::string path = root.file("/dev/shm/Category_X_PIClass_Y_Mutex");
    DebugCapture debug;
    // The reader does not create the file. Until a writer has made it there is no lock to take,
    // and both tryacquire() and release() report success.
    ACE_RWX_Process_Mutex reader(path.c_str(), false, 0, 0, 0);
    EXPECT_FALSE(reader.hasFileLock());
    EXPECT_TRUE(debug.has("writer has nerver run once"));
    EXPECT_EQ(reader.tryacquire(), 0);  // nothing to lock yet
    EXPECT_EQ(reader.release(), 0);

    auto writer = lockHolder(path);
    ASSERT_EQ(writer->ask("lock"), "0");
    debug.clear();
    // Reset so that EBUSY can only come from the call below. That call also opens the file the
    // writer has made in the meantime.
    errno = 0;
    EXPECT_EQ(reader.tryacquire(), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_TRUE(reader.hasFileLock());
    EXPECT_TRUE(debug.has("reader side just get the chance to open after access ACE_FILE_LOCK file is :" + path));

    // A wait lasts as long as the writer holds the lock.
    std::atomic<bool> granted{false};
    // The wait runs on a thread of its own because it blocks until the "unlock" below, which this
    // thread has to send.
    std::thread waiter([&] {
        PIProcessGuard guard(reader);
        guard.wait(5000);
        granted = guard.owner() == 0;
    });
    EXPECT_EQ(writer->ask("try"), "0");  // still the writer's
    EXPECT_FALSE(granted.load());
    ASSERT_EQ(writer->ask("unlock"), "0");
    // The join comes before the last look at granted, and by then the waiter's guard has given its
    // lock back.
    waiter.join();
    EXPECT_TRUE(granted.load());

    // A guard whose request failed releases nothing: the shared lock taken
    // below stays and keeps the writer out.
    ASSERT_EQ(reader.acquire(), 0);
    { PIProcessGuard failed(reader, -1); }
    EXPECT_EQ(writer->ask("try"), "-1");
    { PIProcessGuard held(reader, 0); }
    // A guard told that the request succeeded takes over the lock and releases it at the end of
    // its scope, so the writer can lock again.
    EXPECT_EQ(writer->ask("try"), "0");
}

TEST(CounterProcessLock, AReadersWaitEndsAtItsDeadlineWhileTheWriterHoldsOn)
{
    PrivateRoot root;
    const std::string path = root.file("/dev/shm/Category_X_PIClass_B_Mutex");
    auto writer = lockHolder(path);
    ASSERT_EQ(writer->ask("lock"), "0");
    ACE_RWX_Process_Mutex reader(path.c_str(), false, 0, 0, 0);
    {
        // The guard gets the result of a request made outside it; -1 marks it as owning nothing.
        PIProcessGuard guard(reader, reader.tryacquire());
        EXPECT_EQ(guard.owner(), -1);
        errno = 0;
        EXPECT_EQ(guard.wait(20), -1);
        EXPECT_EQ(errno, EBUSY);
    }
    // The refused reader released nothing and holds nothing.
    ASSERT_EQ(writer->ask("unlock"), "0");
    // This succeeds only if the reader left no lock behind; a shared lock would make the writer's
    // try fail, as the last line of this test shows.
    EXPECT_EQ(writer->ask("try"), "0");
    ASSERT_EQ(writer->ask("unlock"), "0");
    PIProcessGuard granted(reader);
    // The minute is an upper limit for slow machines; the lock is free, so the wait can end at
    // once.
    EXPECT_EQ(granted.wait(60000), 0);
    EXPECT_EQ(writer->ask("try"), "-1");
}

TEST(CounterProcessLock, ReaderMadeBeforeTheWriterTakesTheLockOnItsFirstWaitOrRelease)
{
    PrivateRoot root;
    const std::string path = root.file("/dev/shm/Category_X_PIClass_Z_Mutex");
    ACE_RWX_Process_Mutex waiting(path.c_str(), false, 0, 0, 0);
    ACE_RWX_Process_Mutex releasing(path.c_str(), false, 0, 0, 0);
    // Starting the holder creates the file without locking it. Both readers were made earlier, so
    // each has yet to open it.
    auto writer = lockHolder(path);
    DebugCapture debug;
    {
        PIProcessGuard guard(waiting);
        EXPECT_EQ(guard.wait(5000), 0);
        EXPECT_TRUE(guard.lockExist());
    }
    EXPECT_TRUE(debug.has("reader side just get the chance"));
    // Cleared so that the second message can only come from release(), which opens the file too.
    debug.clear();
    EXPECT_EQ(releasing.release(), 0);
    EXPECT_TRUE(releasing.hasFileLock());
    EXPECT_TRUE(debug.has("reader side just get the chance"));
}

TEST(CounterCrashCheck, EmptyCrashFileUnderAHeldLockIsNoWriter)
{
    PrivateRoot root;
    const std::string lock = lockName(L"Empty");
    // The lock file and the "_mmf" file are separate: the lock says that some process is there,
    // the other file says which. Here the first is held and the second has no bytes, so no process
    // id can be read.
    auto holder = lockHolder(root.file(lock + "_crash_checker"));
    ASSERT_EQ(holder->ask("lock"), "0");
    const std::string file = root.file(lock + "_crash_checker_mmf");
    int fd = ::open(file.c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ExAppCrashCheck reader(lock, false);
    int pid = 0;
    EXPECT_EQ(reader.isWriterRunning(pid), SEE_NOT_RUNNING);
    // The same empty file gets opposite answers, depending on the argument alone.
    EXPECT_FALSE(reader.ReaderSideCheck_OpenMMF(false));
    EXPECT_TRUE(reader.ReaderSideCheck_OpenMMF(true));
}

TEST(CounterCrashCheck, WriterNeverFollowsALinkOrTakesOverAForeignFile)
{
    PrivateRoot root;
    const std::string lock = lockName(L"Linked");
    const std::string file = root.file(lock + "_crash_checker_mmf");
    const std::string target = root.file("/target");
    {
        FILE* f = std::fopen(target.c_str(), "w");
        std::fputs("keep", f);
        std::fclose(f);
    }
    // The link stands at the very name the writer is about to open. Opening must fail, and the
    // link and its target must stay as they are.
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    {
        DebugCapture debug;
        ExAppCrashCheck writer(lock, true);
        EXPECT_FALSE(writer.WriterSideCheck_WriterCrash());
        EXPECT_TRUE(debug.has("open flag_check_mmf failed"));
    }
    struct stat st {};
    // lstat() describes the link itself; stat() would follow it to the target.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // left in place, not removed
    EXPECT_EQ(fileBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    ::unlink(file.c_str());

    // A left-over file of another user is not taken over.
    int fd = ::open(file.c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    // Twenty bytes is the full size of a crash file, so a wrong length cannot be the reason for
    // the refusal.
    ASSERT_EQ(::ftruncate(fd, 20), 0);
    ::close(fd);
    // Only root may give a file to another user, so this part runs for root alone and is passed
    // over otherwise.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        ExAppCrashCheck writer(lock, true);
        EXPECT_FALSE(writer.WriterSideCheck_WriterCrash());
        EXPECT_EQ(fileBytes(file), std::vector<uint8_t>(20, 0));
    }
}

}  // namespace
