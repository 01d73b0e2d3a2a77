// Status table rows: adding, deleting with the sequence check, updating,
// copying, searching by sequence number, the status counters, the records'
// bytes in their slots, and the files rows leave at the table's end.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "VTXDCAccess/StatusTableReader.h"
#include "VtxTestSupport.h"

using namespace vtxtest;

namespace {

std::string dataName(const char* base, int i) { return plexorShmName(base + std::to_string(i)); }
std::string infoName(const char* base) { return plexorShmName(std::string(base) + "INFOFILE"); }

size_t slotAt(int offset, size_t slot) { return 12 + static_cast<size_t>((offset % 500) - (offset < 500 ? 1 : 0)) * slot; }

PlexorLineElement lineRow(int connection, const char* dn)
{
    PlexorLineElement e;
    e.CTIconnectionId = connection;
    e.openStatus = VTX_CTI_OPEN;
    vtxbytes::setText(e.szDirectoryNumber, sizeof e.szDirectoryNumber, dn);
    vtxbytes::setText(e.deviceName, sizeof e.deviceName, "SEP0001");
    return e;
}

}  // namespace

TEST(StatusTableRows, AddingFillsFilesInOrder)
{
    TableRoot root;
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    ASSERT_TRUE(t.createMMF());
    PlexorProviderElement e;
    EXPECT_EQ(t.AddNewElement(e), 1);
    EXPECT_EQ(t.getNumberOfFiles(), 1);
    EXPECT_EQ(t.getTopSequenceNumber(), 1);
    for (int n = 2; n <= 499; ++n) ASSERT_EQ(t.AddNewElement(e), n);
    EXPECT_EQ(t.getNumberOfFiles(), 1);
    EXPECT_EQ(t.AddNewElement(e), 500);
    EXPECT_EQ(t.getNumberOfFiles(), 2);
    EXPECT_EQ(t.getNumberofTotalElements(), 500);
    const auto f1 = shmBytes(dataName(kPlexorProviderTableName, 1));
    EXPECT_EQ(i32(f1, 12 + 4), 500);  // slot 0 of file 1: sequence number 500
    EXPECT_EQ(f1[12 + 8], 0);
}

TEST(StatusTableRows, DeleteReuseAndTheSequenceCheck)
{
    TableRoot root;
    Traced traced;
    PlexorLineTable t(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(t.createMMF());
    for (int n = 1; n <= 10; ++n) ASSERT_EQ(t.AddNewElement(lineRow(n, "100")), n);
    ASSERT_TRUE(t.DeleteElement(7, 7));
    EXPECT_EQ(t.getNumberofTotalElements(), 9);
    EXPECT_EQ(t.AddNewElement(lineRow(70, "700")), 7);
    PlexorLineElement row;
    ASSERT_TRUE(t.getCopy(7, row));
    EXPECT_EQ(row.SequenceNumber, 11);
    EXPECT_EQ(row.CTIconnectionId, 70);
    EXPECT_FALSE(t.DeleteElement(7, 7));
    EXPECT_TRUE(traced.sdi.has("DeleteElement: seq mismatch 11 inSeqNum 7. InfoFn = " + t.infoFileName()));

    ASSERT_TRUE(t.DeleteElement(3, 3));
    const auto before = shmBytes(dataName(kPlexorLineTableName, 0));
    EXPECT_TRUE(t.DeleteElement(3, 3));
    EXPECT_TRUE(traced.sdi.has("DeleteElement: it's already deleted seqNum 3, infoFn " + t.infoFileName()));
    EXPECT_EQ(shmBytes(dataName(kPlexorLineTableName, 0)), before);
    EXPECT_EQ(t.getNumberofTotalElements(), 9);

    EXPECT_FALSE(t.updateElement(3, lineRow(5, "5")));
    EXPECT_TRUE(traced.sdi.has("updateElement: can not update deleted element. offset = 3, InfoFn = " + t.infoFileName()));
    ASSERT_TRUE(t.getCopy(3, row));
    EXPECT_TRUE(row.deleted);
    EXPECT_EQ(row.SequenceNumber, 3);
    // The slot freed last is reused first.
    EXPECT_EQ(t.AddNewElement(lineRow(1, "1")), 3);
}

// The bytes a shared-memory object holds in memory (its size aside).
long long heldBytes(const std::string& name)
{
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return -1;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    return ok ? static_cast<long long>(st.st_blocks) * 512 : -1;
}

TEST(StatusTableRows, TrailingFilesTheRowsLeftDropOutAndComeBackWhole)
{
    TableRoot root;
    const char* base = kPlexorLineTableName;
    constexpr long long kFileBytes = 12 + 500 * 188 + 4;
    auto t = std::make_unique<PlexorLineTable>(PLEXORMMF, base);
    ASSERT_TRUE(t->createMMF());
    for (int n = 1; n < 2000; ++n) ASSERT_EQ(t->AddNewElement(lineRow(n, "1")), n);
    ASSERT_EQ(t->getNumberOfFiles(), 4);
    // A reader that maps all four files, and is not asked again until the
    // files have gone and come back.
    PlexorLineTable reader(NOID, base);
    ASSERT_TRUE(reader.openMMF());
    reader.refresh();
    ASSERT_EQ(reader.mappedFileCount(), 4);
    const auto deleteFile = [&](int file) {
        for (int offset = std::max(1, file * 500); offset < (file + 1) * 500; ++offset)
            ASSERT_TRUE(t->DeleteElement(offset, offset)) << offset;
    };
    struct Step {
        int emptied;       // the file whose rows go
        int files;         // the info's count after
        int released;      // the file whose pages went (-1: none)
    } steps[] = {
        {.emptied = 3, .files = 4, .released = -1},  // one empty file stays past the rows
        {.emptied = 2, .files = 3, .released = 3},
        {.emptied = 1, .files = 2, .released = 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.emptied);
        deleteFile(step.emptied);
        EXPECT_EQ(t->getNumberOfFiles(), step.files);
        EXPECT_EQ(i32(shmBytes(infoName(base)), 8), step.files);
        if (step.released < 0) continue;
        // Its size and name stay; its pages are gone and it reads as zeros.
        const auto bytes = shmBytes(dataName(base, step.released));
        ASSERT_EQ(static_cast<long long>(bytes.size()), kFileBytes);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), kFileBytes);
        EXPECT_EQ(heldBytes(dataName(base, step.released)), 0);
    }
    const StatusTableCopy copy = copyStatusTable(base, 188, std::chrono::milliseconds(500));
    ASSERT_EQ(copy.read, StatusTableRead::Copied);
    ASSERT_EQ(copy.rows.size(), 499u);
    EXPECT_EQ(copy.rows.back().offset, 499);

    // Rows fill the empty file, then the released ones come back made anew,
    // their slots taken in offset order; the reader's old mappings show them.
    for (int n = 0; n < 1500; ++n) ASSERT_NE(t->AddNewElement(lineRow(5000 + n, "2")), 0);
    EXPECT_EQ(t->getNumberOfFiles(), 4);
    for (int file : {2, 3}) {
        const auto bytes = shmBytes(dataName(base, file));
        EXPECT_EQ(i32(bytes, 4), file * 500);
        EXPECT_EQ(i32(bytes, 8), file * 500 + 499);
        EXPECT_EQ(heldBytes(dataName(base, file)), kFileBytes + 4096 - kFileBytes % 4096);
    }
    PlexorLineElement row;
    ASSERT_TRUE(t->getCopy(1000, row));
    EXPECT_EQ(row.CTIconnectionId, 5500);
    ASSERT_TRUE(reader.getCopy(1000, row));
    EXPECT_EQ(row.CTIconnectionId, 5500);
    ASSERT_TRUE(reader.getCopy(1999, row));
    EXPECT_EQ(row.CTIconnectionId, 6499);
    EXPECT_EQ(row.SequenceNumber, 1999 + 1500);
    EXPECT_FALSE(row.deleted);

    // The writer's end removes every file it made, a released one too.
    for (int offset = 1500; offset < 2000; ++offset) ASSERT_TRUE(t->DeleteElement(offset, 1999 + offset - 499));
    for (int offset = 1000; offset < 1500; ++offset) ASSERT_TRUE(t->DeleteElement(offset, 1999 + offset - 499));
    ASSERT_EQ(t->getNumberOfFiles(), 3);
    t.reset();
    for (int file = 0; file < 4; ++file) EXPECT_EQ(heldBytes(dataName(base, file)), -1) << file;
}

TEST(StatusTableRows, SearchFindsNewRowsInOffsetOrder)
{
    TableRoot root;
    Traced traced;
    PlexorLineTable t(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(t.createMMF());
    for (int n = 1; n <= 12; ++n) ASSERT_EQ(t.AddNewElement(lineRow(n, "1")), n);
    ASSERT_TRUE(t.DeleteElement(8, 8));
    std::vector<int> seen;
    PlexorLineElement row;
    for (int at = 1; (at = t.searchNewElement(at, 5, 9, row)) != 0; ++at) seen.push_back(row.SequenceNumber);
    EXPECT_EQ(seen, (std::vector<int>{6, 7, 9}));
    EXPECT_EQ(t.searchNewElement(500, 0, 100, row), 0);
    EXPECT_TRUE(traced.sdi.has("searchNewElement: non existing offset 500. infoFn = " + t.infoFileName()));
    EXPECT_EQ(t.searchNewElement(13, 0, 100, row), 0);
}

TEST(StatusTableRows, OffsetsOutsideTheTableAreRefusedEverywhere)
{
    TableRoot root;
    PlexorDeviceTable t(PLEXORMMF, kPlexorDeviceTableName);
    ASSERT_TRUE(t.createMMF());
    PlexorDeviceElement e;
    ASSERT_EQ(t.AddNewElement(e), 1);
    for (int offset : {0, -1, 500, 1000, 249999, 250000, -2147483647 - 1}) {
        PlexorDeviceElement out;
        EXPECT_FALSE(t.DeleteElement(offset, 1)) << offset;
        EXPECT_FALSE(t.updateElement(offset, e)) << offset;
        EXPECT_FALSE(t.getCopy(offset, out)) << offset;
        EXPECT_EQ(t.searchNewElement(offset, 0, 10, out), 0) << offset;
    }
    EXPECT_FALSE(t.getCopy(499, e) && !e.deleted);
}

TEST(StatusTableRows, WhoMayChangeRows)
{
    TableRoot root;
    Traced traced;
    PlexorLineTable writer(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(writer.createMMF());
    ASSERT_EQ(writer.AddNewElement(lineRow(1, "1")), 1);
    PlexorLineTable reader(NOID, kPlexorLineTableName);
    ASSERT_TRUE(reader.openMMF());
    EXPECT_EQ(reader.AddNewElement(lineRow(1, "1")), 0);
    EXPECT_TRUE(traced.sdi.has("AddNewElement: Add failed. InfoFn = " + reader.infoFileName() + ", Your id :0,creator id :4"));
    EXPECT_FALSE(reader.DeleteElement(1, 1));
    EXPECT_TRUE(traced.sdi.has("DeleteElement: can't delete with accessMode = 3. InfoFn = "));
    EXPECT_FALSE(reader.updateElement(1, lineRow(1, "1")));
    EXPECT_TRUE(traced.sdi.has("updateElement: can't update with accessMode = 3, infoFn = "));
    PlexorLineElement row;
    EXPECT_TRUE(reader.getCopy(1, row));

    PlexorLineTable none(PLEXORMMF, "Global\\NOTCREATED");
    EXPECT_EQ(none.AddNewElement(row), 0);
    EXPECT_FALSE(none.DeleteElement(1, 1));
    EXPECT_FALSE(none.updateElement(1, row));
    EXPECT_FALSE(none.getCopy(1, row));
    EXPECT_EQ(none.searchNewElement(1, 0, 1, row), 0);
    for (const char* line : {"AddNewElement: Need to create/open table first infoFn", "DeleteElement: Need to create/open table first.",
                             "updateElement: Need to create/open table first.", "getCopy: Need to create/open table first.",
                             "searchNewElement: Need to create/open table first."})
        EXPECT_TRUE(traced.sdi.has(line)) << line;
}

TEST(StatusTableRows, StatusCountersMoveOnlyTheirOwnField)
{
    TableRoot root;
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    struct Case {
        int status;
        int field;  // -1: none
    } cases[] = {{VTX_CTI_OPEN, 16}, {VTX_CTI_CLOSED, 20}, {VTX_CTI_OPEN_FAILED, 24}, {VTX_CTI_NOT_APPLICABLE, 40},
                 {VTX_CTI_UNKNOWN, -1}, {5, -1}, {-1, -1}};
    // Without a mapped info nothing moves and every read is 0.
    for (const auto& c : cases) {
        t.incrementStatusCount(c.status);
        EXPECT_EQ(t.getStatusCount(c.status), 0);
    }
    ASSERT_TRUE(t.createMMF());
    PlexorProviderElement e;
    e.openStatus = VTX_CTI_OPEN;
    ASSERT_EQ(t.AddNewElement(e), 1);  // rows move no counter
    for (const auto& c : cases) {
        const auto before = shmBytes(infoName(kPlexorProviderTableName));
        t.incrementStatusCount(c.status);
        t.incrementStatusCount(c.status);
        t.decrementStatusCount(c.status);
        const auto after = shmBytes(infoName(kPlexorProviderTableName));
        for (size_t at = 16; at <= 52; at += 4) {
            const int delta = i32(after, at) - i32(before, at);
            EXPECT_EQ(delta, static_cast<int>(at) == c.field ? 1 : 0) << c.status << " at " << at;
        }
        if (c.field > 0) { EXPECT_EQ(t.getStatusCount(c.status), 1); }
    }
}

TEST(StatusTableRows, ProviderRowBytesAtTheirOffsets)
{
    TableRoot root;
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    ASSERT_TRUE(t.createMMF());
    PlexorProviderElement e;
    e.CTIconnectionId = 12;
    e.openStatus = VTX_CTI_OPEN;
    e.reasonCode = 3;
    e.ltime = 1700000000;
    e.ActTime = 1700000001;
    e.ipAddr = vtxInetAddr("10.1.2.3");
    const std::string longId(200, 'a');
    vtxbytes::setText(e.appId, sizeof e.appId, longId.c_str());
    vtxbytes::setText(e.szIP, sizeof e.szIP, "10.1.2.3");
    vtxbytes::setText(e.szIPv6, sizeof e.szIPv6, "fe80:0:0:0:2:0:0:0");
    vtxbytes::setText(e.szExpandedIPv6, sizeof e.szExpandedIPv6, "fe80:0000:0000:0000:0002:0000:0000:0000");
    vtxbytes::setText(e.LoginUserId, sizeof e.LoginUserId, "appuser");
    vtxbytes::setText(e.plexorVersion, sizeof e.plexorVersion, "never written");
    ASSERT_EQ(t.AddNewElement(e), 1);
    const auto f = shmBytes(dataName(kPlexorProviderTableName, 0));
    const size_t s = 12;
    EXPECT_EQ(i32(f, s + 0), 0);
    EXPECT_EQ(i32(f, s + 4), 1);
    EXPECT_EQ(f[s + 8], 0);
    EXPECT_EQ(f[s + 9] | f[s + 10] | f[s + 11], 0);
    EXPECT_EQ(i32(f, s + 12), 0);
    EXPECT_EQ(i32(f, s + 16), 0);
    EXPECT_EQ(i32(f, s + 20), 12);
    EXPECT_EQ(i32(f, s + 24), 1);
    EXPECT_EQ(i32(f, s + 28), 3);
    EXPECT_EQ(i32(f, s + 32), 1700000000);
    EXPECT_EQ(i32(f, s + 36), 1700000001);
    EXPECT_EQ(f[s + 40], 10);
    EXPECT_EQ(f[s + 41], 1);
    EXPECT_EQ(f[s + 42], 2);
    EXPECT_EQ(f[s + 43], 3);
    EXPECT_EQ(text(f, s + 44, 130), std::string(129, 'a'));
    EXPECT_EQ(f[s + 44 + 129], 0);
    EXPECT_EQ(text(f, s + 174, 130), "");
    EXPECT_EQ(text(f, s + 304, 16), "10.1.2.3");
    EXPECT_EQ(text(f, s + 320, 55), "fe80::2:0:0:0");
    EXPECT_EQ(text(f, s + 375, 55), "fe80:0000:0000:0000:0002:0000:0000:0000");
    EXPECT_EQ(text(f, s + 430, 130), "");
    EXPECT_EQ(text(f, s + 560, 130), "appuser");
    for (size_t at : {size_t{44}, size_t{174}, size_t{304}, size_t{320}, size_t{375}, size_t{560}})
        EXPECT_TRUE(zeroTail(f, s + at, at == 304 ? 16 : at == 320 || at == 375 ? 55 : 130)) << at;
    EXPECT_EQ(f[s + 690] | f[s + 691], 0);
    EXPECT_EQ(i32(f, s + 692 + 4), 0);  // the next slot is untouched
    EXPECT_EQ(vtxInetAddr("not an address"), 0xFFFFFFFFu);
}

TEST(StatusTableRows, DeviceAndLineRowBytesAtTheirOffsets)
{
    TableRoot root;
    PlexorDeviceTable d(PLEXORMMF, kPlexorDeviceTableName);
    PlexorLineTable l(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(d.createMMF());
    ASSERT_TRUE(l.createMMF());
    PlexorDeviceElement de;
    de.CTIconnectionId = 17;
    de.openStatus = VTX_CTI_OPEN_FAILED;
    de.reasonCode = 0x8CCC0004;
    de.rtpAddr = vtxInetAddr("192.168.0.9");
    vtxbytes::setText(de.deviceName, sizeof de.deviceName, "SEP%s%d");
    vtxbytes::setText(de.szRTP, sizeof de.szRTP, "192.168.0.9");
    de.bMediaControlled = true;
    vtxbytes::setText(de.szAssociatedZQIpAddr, sizeof de.szAssociatedZQIpAddr, "127.0.0.2");
    de.associatedZQIpAddr = vtxInetAddr("127.0.0.2");
    ASSERT_EQ(d.AddNewElement(de), 1);
    ASSERT_EQ(d.AddNewElement(de), 2);
    const auto f = shmBytes(dataName(kPlexorDeviceTableName, 0));
    ASSERT_EQ(f.size(), 106016u);
    const size_t s = 12 + 212;
    EXPECT_EQ(i32(f, s + 4), 2);
    EXPECT_EQ(i32(f, s + 20), 17);
    EXPECT_EQ(i32(f, s + 24), 3);
    EXPECT_EQ(u32(f, s + 28), 0x8CCC0004u);
    EXPECT_EQ(f[s + 40], 192);
    EXPECT_EQ(f[s + 43], 9);
    EXPECT_EQ(text(f, s + 44, 130), "SEP%s%d");
    EXPECT_EQ(text(f, s + 174, 16), "192.168.0.9");
    EXPECT_EQ(f[s + 190], 1);
    EXPECT_EQ(text(f, s + 191, 16), "127.0.0.2");
    EXPECT_EQ(f[s + 207], 0);
    EXPECT_EQ(f[s + 208], 127);
    EXPECT_EQ(f[s + 211], 2);

    ASSERT_EQ(l.AddNewElement(lineRow(9, "12345678901234567890")), 1);
    const auto g = shmBytes(dataName(kPlexorLineTableName, 0));
    ASSERT_EQ(g.size(), 94016u);
    EXPECT_EQ(i32(g, 12 + 20), 9);
    EXPECT_EQ(text(g, 12 + 40, 130), "SEP0001");
    EXPECT_EQ(text(g, 12 + 170, 16), "123456789012345");
    EXPECT_EQ(g[12 + 186] | g[12 + 187], 0);
    EXPECT_EQ(slotAt(1, 188), 12u);
}

TEST(StatusTableRows, ChangeNumbersFollowTheProviderRule)
{
    TableRoot root;
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    ASSERT_TRUE(t.createMMF());
    PlexorProviderElement e;
    vtxbytes::setText(e.appId, sizeof e.appId, "app");
    vtxbytes::setText(e.LoginUserId, sizeof e.LoginUserId, "user");
    e.ipAddr = 1;
    e.openStatus = VTX_CTI_OPEN;
    ASSERT_EQ(t.AddNewElement(e), 1);
    struct Step {
        const char* what;
        const char* appId;
        const char* user;
        uint32_t ip;
        int status;
        int change;
    } steps[] = {
        {"new status only", "app", "user", 1, VTX_CTI_CLOSED, 0},
        {"login user id", "app", "other", 1, VTX_CTI_CLOSED, 1},
        {"application id", "app2", "other", 1, VTX_CTI_CLOSED, 2},
        {"address", "app2", "other", 2, VTX_CTI_OPEN, 3},
        {"same again", "app2", "other", 2, VTX_CTI_OPEN_FAILED, 3},
    };
    for (const auto& s : steps) {
        vtxbytes::setText(e.appId, sizeof e.appId, s.appId);
        vtxbytes::setText(e.LoginUserId, sizeof e.LoginUserId, s.user);
        e.ipAddr = s.ip;
        e.openStatus = s.status;
        ASSERT_TRUE(t.updateElement(1, e)) << s.what;
        PlexorProviderElement row;
        ASSERT_TRUE(t.getCopy(1, row));
        EXPECT_EQ(row.m_nChangeNumber, s.change) << s.what;
        EXPECT_EQ(t.getTopChangeNumber(), s.change) << s.what;
        EXPECT_EQ(row.SequenceNumber, 1);
        EXPECT_EQ(row.openStatus, s.status);
    }
    PlexorDeviceTable d(PLEXORMMF, kPlexorDeviceTableName);
    ASSERT_TRUE(d.createMMF());
    PlexorDeviceElement de;
    ASSERT_EQ(d.AddNewElement(de), 1);
    vtxbytes::setText(de.szRTP, sizeof de.szRTP, "10.9.9.9");
    de.rtpAddr = vtxInetAddr("10.9.9.9");
    ASSERT_TRUE(d.updateElement(1, de));
    PlexorDeviceElement row;
    ASSERT_TRUE(d.getCopy(1, row));
    EXPECT_EQ(row.m_nChangeNumber, 0);
    EXPECT_EQ(d.getTopChangeNumber(), 0);
    EXPECT_STREQ(row.szRTP, "10.9.9.9");
}

TEST(StatusRecords, CopyAndDuplicate)
{
    PlexorProviderElement a;
    a.SequenceNumber = 5;
    a.deleted = false;
    a.m_nChangeNumber = 6;
    a.nextFreeElement = 7;
    a.CTIconnectionId = 8;
    vtxbytes::setText(a.appId, sizeof a.appId, "app");
    vtxbytes::setText(a.plexorVersion, sizeof a.plexorVersion, "v1");
    PlexorProviderElement b;
    b.copyElem(a);
    EXPECT_EQ(b.SequenceNumber, 0);
    EXPECT_TRUE(b.deleted);
    EXPECT_EQ(b.m_nChangeNumber, 0);
    EXPECT_EQ(b.nextFreeElement, 0);
    EXPECT_EQ(b.CTIconnectionId, 8);
    EXPECT_STREQ(b.appId, "app");
    EXPECT_STREQ(b.plexorVersion, "");
    PlexorProviderElement c;
    a.getDuplicate(c);
    EXPECT_EQ(c.SequenceNumber, 5);
    EXPECT_FALSE(c.deleted);
    EXPECT_EQ(c.m_nChangeNumber, 6);
    EXPECT_EQ(c.nextFreeElement, 7);
    EXPECT_STREQ(c.plexorVersion, "v1");

    PlexorDeviceElement d;
    d.SequenceNumber = 3;
    d.bMediaControlled = true;
    vtxbytes::setText(d.deviceName, sizeof d.deviceName, "SEP1");
    PlexorDeviceElement d2;
    d2.copyElem(d);
    EXPECT_EQ(d2.SequenceNumber, 0);
    EXPECT_TRUE(d2.bMediaControlled);
    PlexorDeviceElement d3;
    d.getDuplicate(d3);
    EXPECT_EQ(d3.SequenceNumber, 3);
    EXPECT_STREQ(d3.deviceName, "SEP1");

    PlexorLineElement l;
    l.SequenceNumber = 4;
    vtxbytes::setText(l.szDirectoryNumber, sizeof l.szDirectoryNumber, "1000");
    PlexorLineElement l2, l3;
    l2.copyElem(l);
    l.getDuplicate(l3);
    EXPECT_EQ(l2.SequenceNumber, 0);
    EXPECT_EQ(l3.SequenceNumber, 4);
    EXPECT_STREQ(l2.szDirectoryNumber, "1000");
    EXPECT_EQ(getStatus(Opened), VTX_CTI_OPEN);
    EXPECT_EQ(getStatus(Closed), VTX_CTI_CLOSED);
    EXPECT_EQ(getStatus(OpenFailed), VTX_CTI_OPEN_FAILED);
    EXPECT_EQ(getStatus(9), VTX_CTI_UNKNOWN);
}
