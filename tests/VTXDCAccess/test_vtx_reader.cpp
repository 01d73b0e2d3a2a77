// The reader program, a process of its own, finds every row the writer
// added, from the bytes of the files under the shared lock.

#include <gtest/gtest.h>

#include <cstdio>

#include "VtxTestSupport.h"
#include "support/BuildDir.h"

using namespace vtxtest;

namespace {

std::string readTables(const std::string& root, const char* kind)
{
    const std::string command =
        "PLEXOR_ROOT='" + root + "' " + plexor::test::buildDir() + "/tools/plexor-vtxreader " + kind;
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace

TEST(StatusTableReader, ReaderProgramFindsEveryLiveRow)
{
    TableRoot root;
    PlexorProviderTable p(PLEXORMMF, kPlexorProviderTableName);
    PlexorLineTable l(PLEXORMMF, kPlexorLineTableName);
    ASSERT_TRUE(p.createMMF());
    ASSERT_TRUE(l.createMMF());
    PlexorProviderElement e;
    e.CTIconnectionId = 3;
    e.openStatus = VTX_CTI_OPEN;
    e.ipAddr = vtxInetAddr("127.0.0.1");
    vtxbytes::setText(e.szIP, sizeof e.szIP, "127.0.0.1");
    vtxbytes::setText(e.LoginUserId, sizeof e.LoginUserId, "demo");
    ASSERT_EQ(p.AddNewElement(e), 1);
    ASSERT_EQ(p.AddNewElement(e), 2);
    p.incrementStatusCount(VTX_CTI_OPEN);
    ASSERT_TRUE(p.DeleteElement(1, 1));
    EXPECT_EQ(readTables(root.path(), "provider"),
              "info files 1 elements 1 registered 1 unregistered 0 rejected 0 top 2 change 0 size 500 creator 4\n"
              "row 2 seq 2 change 0 conn 3 status 1 reason 0 ltime 0 act 0 ipaddr 127.0.0.1 app '' ip '127.0.0.1' "
              "ipv6 '' ipv6full '' user 'demo'\nend\n");
    EXPECT_EQ(readTables(root.path(), "line"),
              "info files 0 elements 0 registered 0 unregistered 0 rejected 0 top 0 change 0 size 500 creator 4\nend\n");
    EXPECT_EQ(readTables(root.path(), "device"), "no table\nend\n");
}
