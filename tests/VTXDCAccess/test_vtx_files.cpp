// Status table files: names, the info and data files byte by byte, the free
// list, reader opens and refreshes, removal, and forged files read within
// their bounds.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "VtxTestSupport.h"

using namespace vtxtest;

namespace {

// The size of a data file: a 12-byte header, 500 slots and the 4-byte head of the free list. With
// slots of 692, 212 and 188 bytes that gives 346016, 106016 and 94016.
constexpr size_t kProviderFile = 346016, kDeviceFile = 106016, kLineFile = 94016;

// Both names depend on PLEXOR_ROOT at the moment of the call, so they are asked for while the
// test's root is in place.
std::string infoName(const char* base) { return plexorShmName(std::string(base) + "INFOFILE"); }
std::string dataName(const char* base, int i) { return plexorShmName(base + std::to_string(i)); }

}  // namespace

TEST(StatusTableFiles, NamesUnderTheRoot)
{
    {
        // The inner block ends this setting before the private root below makes its own. With "/"
        // as the root the names carry no prefix.
        plexor::test::ScopedEnv root("PLEXOR_ROOT", "/");
        struct Case {
            const char* base;
            const char* info;
            const char* data3;
            const char* lock;
        } cases[] = {
            {kPlexorProviderTableName, "Global\\DVNPLEXORPROVIDERTABLEMAPFILEINFOFILE",
             "Global\\DVNPLEXORPROVIDERTABLEMAPFILE3", "/dev/shm/Global\\DVNPLEXORPROVIDERTABLEMAPFILELOCKID"},
            {kPlexorDeviceTableName, "Global\\DVNPLEXORDEVICETABLEMAPFILEINFOFILE", "Global\\DVNPLEXORDEVICETABLEMAPFILE3",
             "/dev/shm/Global\\DVNPLEXORDEVICETABLEMAPFILELOCKID"},
            {kPlexorLineTableName, "Global\\DVNPLEXORLINETABLEMAPFILEINFOFILE", "Global\\DVNPLEXORLINETABLEMAPFILE3",
             "/dev/shm/Global\\DVNPLEXORLINETABLEMAPFILELOCKID"},
        };
        for (const auto& c : cases) {
            // A line table is used for the three bases, because the names come from the base given
            // and not from the type of the table. Nothing is created here.
            PlexorLineTable t(PLEXORMMF, c.base);
            EXPECT_EQ(t.infoFileName(), c.info);
            EXPECT_EQ(t.dataFileName(3), c.data3);
            EXPECT_EQ(t.lockName(), c.lock);
        }
    }
    TableRoot root;
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    EXPECT_EQ(t.lockName(), root.file("/dev/shm/Global\\DVNPLEXORPROVIDERTABLEMAPFILELOCKID"));
    EXPECT_EQ(t.infoFileName(), infoName(kPlexorProviderTableName));
    // Under another root the shared-memory name differs too, which keeps tables of two roots apart
    // although shared memory has a single name space.
    EXPECT_NE(t.infoFileName(), "Global\\DVNPLEXORPROVIDERTABLEMAPFILEINFOFILE");
}

// createMMF checks the names before it makes anything, so after a failure there is no folder, no
// info and no access.
TEST(StatusTableFiles, NamesThatDoNotFitFailCreation)
{
    Traced traced;
    // A root long enough for the lock path to pass 254 characters.
    const std::string deep = "/tmp/plexor-vtx-long-" + std::string(220, 'r');
    plexor::test::ScopedEnv root("PLEXOR_ROOT", deep.c_str());
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    EXPECT_GT(t.lockName().size(), 254u);
    EXPECT_FALSE(t.createMMF());
    EXPECT_TRUE(traced.sdi.has("createMMF: problem creating lock " + t.lockName()));
    EXPECT_EQ(t.getAccessMode(), NOACCESS);
    // 0 means that no row was added. It can't be mistaken for a row, since offsets begin at 1.
    EXPECT_EQ(t.AddNewElement(PlexorProviderElement()), 0);
    EXPECT_TRUE(traced.sdi.has("AddNewElement: Need to create/open table first"));
    EXPECT_FALSE(std::filesystem::exists(deep));
    EXPECT_TRUE(shmBytes(t.infoFileName()).empty());
    // A base name longer than the info name's field.
    TableRoot r;
    const std::string longBase(254, 'B');
    PlexorLineTable l(PLEXORMMF, longBase.c_str());
    EXPECT_FALSE(l.createMMF());
    EXPECT_TRUE(shmBytes(l.infoFileName()).empty());
}

TEST(StatusTableFiles, CreateMakesTheInfoAndTheLockOnly)
{
    TableRoot root;
    // Taken before the creation, so that the time stored in the info must lie between this value
    // and the time of the check.
    const int32_t before = static_cast<int32_t>(::time(nullptr));
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    ASSERT_TRUE(t.createMMF());
    const auto info = shmBytes(infoName(kPlexorProviderTableName));
    ASSERT_EQ(info.size(), 72u);
    EXPECT_EQ(i32(info, 0), 0);
    // The field at 8 counts the data files and the one at 60 holds the slots per file. The count
    // is 0 because a data file is made when rows need it, not at creation.
    EXPECT_EQ(i32(info, 8), 0);
    EXPECT_EQ(i32(info, 60), 500);
    EXPECT_EQ(i32(info, 68), 4);
    EXPECT_GE(i32(info, 64), before);
    EXPECT_LE(i32(info, 64), static_cast<int32_t>(::time(nullptr)));
    EXPECT_TRUE(std::filesystem::is_regular_file(t.lockName()));
    EXPECT_TRUE(shmBytes(dataName(kPlexorProviderTableName, 0)).empty());
    EXPECT_EQ(t.getAccessMode(), CREATE);
}

TEST(StatusTableFiles, CreateOverAnEarlierInfoResetsItsCountsAndRemovesItsDataFiles)
{
    TableRoot root;
    // An info left behind by a writer that died.
    const std::string name = infoName(kPlexorDeviceTableName);
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 72), 0);
    ::close(fd);
    // The old fields get values that differ from the ones expected later, so that a field the
    // creation forgot to reset would show.
    for (auto [at, v] : {std::pair{4, 7}, {8, 3}, {12, 33}, {16, 5}, {20, 6}, {24, 7}, {28, 9}, {32, 44}, {36, 2},
                         {40, 8}, {44, 1}, {48, 1}, {52, 1}, {56, 12}, {60, 3}, {68, 1}})
        ASSERT_TRUE(poke(name, at, v));
    // And the data files it held, the first and one further on.
    for (int file : {0, 7, StatusTableBase::kFiles - 1}) {
        const int data = ::shm_open(dataName(kPlexorDeviceTableName, file).c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(data, 0);
        ASSERT_EQ(::ftruncate(data, 64), 0);
        ::close(data);
    }
    PlexorDeviceTable writer(PLEXORMMF, kPlexorDeviceTableName);
    ASSERT_TRUE(writer.createMMF());
    // File 7 lies beyond the count of 3 that the old info states, and so does the last possible
    // file. Their removal shows that the creation doesn't rely on the old count.
    for (int file : {0, 7, StatusTableBase::kFiles - 1})
        EXPECT_TRUE(shmBytes(dataName(kPlexorDeviceTableName, file)).empty()) << "data file " << file << " kept";
    const auto info = shmBytes(name);
    ASSERT_EQ(info.size(), 72u);
    // The fields at 4 and 28 survive the takeover with their old values, 7 and 9; the ones in the
    // list below start again from 0.
    EXPECT_EQ(i32(info, 4), 7);
    EXPECT_EQ(i32(info, 28), 9);
    for (size_t at : {8, 12, 16, 20, 24, 32, 36, 40, 44, 48, 52, 56}) EXPECT_EQ(i32(info, at), 0) << at;
    EXPECT_EQ(i32(info, 60), 500);
    EXPECT_EQ(i32(info, 68), 4);
    // Its data files are made again as rows arrive.
    PlexorDeviceElement e;
    EXPECT_EQ(writer.AddNewElement(e), 1);
    // Numbering starts again with the counts: the first row has offset 1 and sequence number 1.
    EXPECT_EQ(writer.getTopSequenceNumber(), 1);
}

// The layout is checked through the raw bytes and then through the calls that use it. File 0
// covers offsets 0 to 499, but offset 0 means "none", so its header begins at 1 and it holds 499
// rows; file 1 holds the full 500.
TEST(StatusTableFiles, DataFilesAndTheirFreeLists)
{
    TableRoot root;
    struct Case {
        int kind;  // 0 provider, 1 device, 2 line
        size_t slot, size;
    } cases[] = {{0, 692, kProviderFile}, {1, 212, kDeviceFile}, {2, 188, kLineFile}};
    for (const auto& c : cases) {
        std::unique_ptr<StatusTableBase> t;
        const char* base = c.kind == 0 ? kPlexorProviderTableName : c.kind == 1 ? kPlexorDeviceTableName : kPlexorLineTableName;
        if (c.kind == 0) t = std::make_unique<PlexorProviderTable>(PLEXORMMF, base);
        if (c.kind == 1) t = std::make_unique<PlexorDeviceTable>(PLEXORMMF, base);
        if (c.kind == 2) t = std::make_unique<PlexorLineTable>(PLEXORMMF, base);
        ASSERT_TRUE(t->createMMF());
        ASSERT_TRUE(t->createFile(0, 0, 499));
        ASSERT_TRUE(t->createFile(1, 500, 999));
        const auto f0 = shmBytes(dataName(base, 0));
        const auto f1 = shmBytes(dataName(base, 1));
        ASSERT_EQ(f0.size(), c.size);
        ASSERT_EQ(f1.size(), c.size);
        // The head of the free list follows the last slot: for a provider, 12 + 500 * 692 =
        // 346012.
        const size_t freeHead = 12 + 500 * c.slot;
        EXPECT_EQ(i32(f0, 4), 1);
        EXPECT_EQ(i32(f0, 8), 499);
        EXPECT_EQ(i32(f0, freeHead), 1);
        EXPECT_EQ(i32(f1, 4), 500);
        EXPECT_EQ(i32(f1, 8), 999);
        // In file 1 the first slot belongs to offset 500, while in file 0 it belongs to offset 1.
        // The place of a slot is the offset less the begin in the header.
        EXPECT_EQ(i32(f1, freeHead), 500);
        // The chain runs 1, 2, ..., 499 and ends at the slot of 499 (slot 498).
        for (int offset = 1; offset < 499; ++offset)
            ASSERT_EQ(i32(f0, 12 + (offset - 1) * c.slot + 16), offset + 1) << offset;
        // The next free offset is stored at byte 16 of a slot, and 0 ends the chain.
        EXPECT_EQ(i32(f0, 12 + 498 * c.slot + 16), 0);
        for (int k = 0; k < 500; ++k) ASSERT_EQ(f0[12 + k * c.slot + 8], 1) << k;  // every slot free
        EXPECT_EQ(i32(f0, 12 + 499 * c.slot + 16), 0);                           // slot 499 never used
        EXPECT_EQ(i32(shmBytes(infoName(base)), 8), 2);

        EXPECT_EQ(t->getFromFreeList(0), 1);
        EXPECT_EQ(t->getFromFreeList(0), 2);
        EXPECT_TRUE(t->addToFreeList(0, 1));
        // The list works as a stack: after 1 and 2 were taken and 1 was given back, 1 comes out
        // again before 3.
        EXPECT_EQ(t->getFromFreeList(0), 1);
        EXPECT_EQ(t->getFromFreeList(1), 500);
        // Offset 499 belongs to file 0. Accepting it here would link a slot of another file into
        // this chain.
        EXPECT_FALSE(t->addToFreeList(1, 499));
    }
}

// A full file is an ordinary state, answered with 0 and no trace. The lines from the creation are
// cleared first, so that an empty capture can be demanded.
TEST(StatusTableFiles, FullFileGivesNothingWithoutATrace)
{
    TableRoot root;
    Traced traced;
    PlexorLineTable t(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(t.createMMF());
    ASSERT_TRUE(t.createFile(0, 0, 499));
    for (int offset = 1; offset <= 499; ++offset) ASSERT_EQ(t.getFromFreeList(0), offset);
    traced.sdi.clear();
    EXPECT_EQ(t.getFromFreeList(0), 0);
    EXPECT_TRUE(traced.sdi.lines().empty());
}

TEST(StatusTableFiles, OpenFileInCreateModeMapsReadOnly)
{
    TableRoot root;
    Traced traced;
    PlexorLineTable t(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(t.createMMF());
    PlexorLineElement e;
    ASSERT_EQ(t.AddNewElement(e), 1);
    // Opening a file the writer has already mapped replaces that mapping with a read-only one, so
    // the count of mapped files stays at 1.
    EXPECT_TRUE(t.openFile(0));
    EXPECT_TRUE(traced.sdi.has("openFile: for SD platform RW not allowed. defaults to RDONLY"));
    EXPECT_EQ(t.mappedFileCount(), 1);
    // The read-only file takes no writes; the next row goes to a new file.
    EXPECT_FALSE(t.DeleteElement(1, 1));
    // File 0 has free slots left but can't be written, so the add goes on to file 1, whose first
    // offset is 500.
    EXPECT_EQ(t.AddNewElement(e), 500);
    PlexorLineElement out;
    EXPECT_TRUE(t.getCopy(1, out));
    EXPECT_EQ(out.SequenceNumber, 1);
}

// Follows one reader while writers come and go. The writers are child processes, so that one can
// be killed without any clean-up and the next can take the lock.
TEST(StatusTableFiles, ReaderOpensRefreshesAndRemovesNothing)
{
    TableRoot root;
    PlexorDeviceTable reader(NOID, kPlexorDeviceTableName);
    EXPECT_FALSE(reader.openMMF());  // nothing there yet
    EXPECT_EQ(reader.getAccessMode(), NOACCESS);
    auto writer = std::make_unique<Child>([] {
        auto* t = new PlexorDeviceTable(PLEXORMMF, kPlexorDeviceTableName);
        t->createMMF();
        return Child::Handler([t](const std::string& line) -> std::string {
            PlexorDeviceElement e;
            int last = 0;
            // The number follows the four characters of "add ". The answer is the offset of the
            // last row added.
            for (int n = std::stoi(line.substr(4)); n > 0; --n) last = t->AddNewElement(e);
            return std::to_string(last);
        });
    });
    EXPECT_EQ(writer->ask("add 600"), "600");
    ASSERT_TRUE(reader.openMMF());
    EXPECT_EQ(reader.getAccessMode(), READ);
    reader.refresh();
    // 600 rows need two files: offsets 1 to 499 lie in the first and 500 to 600 in the second.
    EXPECT_EQ(reader.mappedFileCount(), 2);
    PlexorDeviceElement row;
    EXPECT_TRUE(reader.getCopy(600, row));
    EXPECT_EQ(row.SequenceNumber, 600);
    EXPECT_FALSE(row.deleted);
    // A writer that died leaves its files; the next one takes the info over
    // and starts with fewer files: the reader drops the others.
    writer->kill9();
    auto again = std::make_unique<Child>([] {
        // The handler shares ownership of the table, so the table ends with it when the child
        // quits in order, and the removal checked below takes place. The first child is killed and
        // never gets there.
        auto t = std::make_shared<PlexorDeviceTable>(PLEXORMMF, kPlexorDeviceTableName);
        t->createMMF();
        PlexorDeviceElement e;
        t->AddNewElement(e);
        return Child::Handler([t](const std::string&) { return std::to_string(t->getNumberOfFiles()); });
    });
    EXPECT_EQ(again->ask("files"), "1");
    reader.refresh();
    // The new info counts one file, so the refresh drops the second mapping, and offset 600 can't
    // be read any more.
    EXPECT_EQ(reader.mappedFileCount(), 1);
    EXPECT_FALSE(reader.getCopy(600, row));
    {
        // A reader that ends must leave the objects alone, since the writer still uses them; the
        // info and the lock are looked for right after.
        PlexorDeviceTable second(NOID, kPlexorDeviceTableName);
        ASSERT_TRUE(second.openMMF());
    }
    EXPECT_FALSE(shmBytes(infoName(kPlexorDeviceTableName)).empty());
    EXPECT_TRUE(std::filesystem::exists(root.file("/dev/shm/Global\\DVNPLEXORDEVICETABLEMAPFILELOCKID")));
    // The writer's end removes its data files, its info and its lock.
    EXPECT_EQ(again->quit(), 0);
    EXPECT_TRUE(shmBytes(infoName(kPlexorDeviceTableName)).empty());
    EXPECT_TRUE(shmBytes(dataName(kPlexorDeviceTableName, 0)).empty());
    EXPECT_FALSE(std::filesystem::exists(root.file("/dev/shm/Global\\DVNPLEXORDEVICETABLEMAPFILELOCKID")));
}

TEST(StatusTableFiles, ReaderOpenNeedsTheLockAndAWholeInfo)
{
    TableRoot root;
    const std::string name = infoName(kPlexorLineTableName);
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 40 bytes are less than the 72 of an info, so reading its fields would run past the object's
    // end. The open refuses it.
    ASSERT_EQ(::ftruncate(fd, 40), 0);
    ::close(fd);
    PlexorLineTable shortInfo(NOID, kPlexorLineTableName);
    EXPECT_FALSE(shortInfo.openMMF());
    // On Linux a shared-memory object is a file under /dev/shm. Its name under this root starts
    // with a slash, so the two parts join without one. The size is now right, and the lock file
    // that is still absent makes the next open fail.
    ASSERT_EQ(::truncate(("/dev/shm" + name).c_str(), 72), 0);
    PlexorLineTable noLock(NOID, kPlexorLineTableName);
    EXPECT_FALSE(noLock.openMMF());
    EXPECT_EQ(noLock.getAccessMode(), NOACCESS);
}

// Each case forges one field, lets a reader and the writer work on it, and puts it back. What the
// calls return is left open; what counts is that no access leaves the mappings, whichever way a
// forged value is handled.
TEST(StatusTableFiles, ForgedFilesAreReadWithinTheirBounds)
{
    TableRoot root;
    Traced traced;
    PlexorProviderTable writer(PLEXORMMF, kPlexorProviderTableName);
    ASSERT_TRUE(writer.createMMF());
    PlexorProviderElement e;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(writer.AddNewElement(e), i + 1);
    const std::string info = infoName(kPlexorProviderTableName);
    const std::string data = dataName(kPlexorProviderTableName, 0);
    const size_t freeHead = 12 + 500 * 692;
    struct Case {
        const char* what;
        std::string object;
        size_t at;
        int32_t value;
    } cases[] = {
        {"files above 500", info, 8, 600},
        {"files below 0", info, 8, -1},
        {"table size 0", info, 60, 0},
        {"table size 499", info, 60, 499},
        {"begin beyond end", data, 4, 600},
        {"end in another file", data, 8, 1200},
        {"begin 0", data, 4, 0},
        {"free head outside", data, freeHead, 100000},
        {"free head negative", data, freeHead, -5},
        {"next free outside", data, 12 + 3 * 692 + 16, 777777},
    };
    for (const auto& c : cases) {
        const auto before = shmBytes(c.object);
        ASSERT_TRUE(poke(c.object, c.at, c.value)) << c.what;
        PlexorProviderTable reader(NOID, kPlexorProviderTableName);
        PlexorProviderElement out;
        // Some forged values may already stop the open, so the reads are made only if it succeeds.
        if (reader.openMMF()) {
            reader.refresh();
            reader.getCopy(2, out);
            reader.searchNewElement(1, 0, 100, out);
            reader.searchNewElement(-7, 0, 100, out);
            reader.getCopy(-3, out);
        }
        writer.getCopy(2, out);
        writer.searchNewElement(1, 0, 100, out);
        writer.updateElement(2, e);
        // Negative offsets are tried as well, so the lower bound is tested along with the upper
        // one.
        writer.DeleteElement(-9, 1);
        for (int i = 0; i < 3; ++i) writer.AddNewElement(e);
        // Put the field back (other slots may have changed).
        ASSERT_TRUE(poke(c.object, c.at, i32(before, c.at))) << c.what;
    }
    // Everything stayed inside the mappings (the sanitizers watch) and the
    // table still works.
    EXPECT_GT(writer.AddNewElement(e), 0);
    EXPECT_TRUE(traced.sdi.has("Offset Not found"));
}

TEST(StatusTableFiles, ShortDataFileIsNotMapped)
{
    TableRoot root;
    Child writer([] {
        auto* t = new PlexorLineTable(PLEXORMMF, kPlexorLineTableName);
        t->createMMF();
        PlexorLineElement e;
        t->AddNewElement(e);
        return Child::Handler([t](const std::string&) { return "ok"; });
    });
    // An answer means that the child has finished its setup, so the data file exists before it is
    // cut.
    ASSERT_EQ(writer.ask("x"), "ok");
    // The file shrinks from 94016 to 1000 bytes. Touching a mapping beyond the end of its object
    // raises SIGBUS, so the size has to be checked before the file is mapped.
    ASSERT_EQ(::truncate(("/dev/shm" + dataName(kPlexorLineTableName, 0)).c_str(), 1000), 0);
    PlexorLineTable reader(NOID, kPlexorLineTableName);
    // The info is still whole, so the table opens. The damage shows only at the data file, which
    // stays unmapped, and a copy from it fails.
    ASSERT_TRUE(reader.openMMF());
    EXPECT_FALSE(reader.openFile(0));
    PlexorLineElement out;
    EXPECT_FALSE(reader.getCopy(1, out));
    EXPECT_EQ(reader.mappedFileCount(), 0);
}
