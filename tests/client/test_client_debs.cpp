// The client library's Debian packages, as make-deb makes them beside the
// server's: what each holds, the runtime package's ldconfig trigger and
// shlibs file, the development package's dependency on it, lintian's
// verdict on both (no error, no warning), and the staged pkg-config file
// finding its prefix from its own place.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "support/BuildDir.h"
#include "tests/tools/TestDebs.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status;
    std::string out;
};

Ran run(const std::string& command)
{
    Ran r{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    r.status = pclose(p);
    return r;
}

// The two packages, made once for all the suite's shards; a folder of each
// test's own, removed however it ends.
class ClientDebs : public testing::Test {
public:
    static void SetUpTestSuite()
    {
        char name[] = "/tmp/plexor-client-debs-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        sMade = name;
        const plexor::test::TestDebs made = plexor::test::testDebs("client", "client_debs", sMade + "/debs");
        sOut = made.made;
        std::istringstream lines(made.made);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("/libplexorclient1_1.0+gtest_") != std::string::npos) sRuntime = line;
            if (line.find("/libplexorclient-dev_1.0+gtest_") != std::string::npos) sDev = line;
        }
        if (made.status != 0) sRuntime = sDev = "";
    }
    static void TearDownTestSuite() { fs::remove_all(sMade); }

protected:
    void SetUp() override
    {
        ASSERT_FALSE(sRuntime.empty() || sDev.empty()) << sOut;
        char name[] = "/tmp/plexor-client-debs-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        multiarch = run("dpkg-architecture -qDEB_HOST_MULTIARCH").out;
        multiarch.erase(multiarch.find_last_not_of('\n') + 1);
    }
    void TearDown() override { fs::remove_all(folder); }

    // lintian's errors and warnings on a package.
    std::vector<std::string> lintianFindings(const std::string& deb)
    {
        const Ran lintian = run("cd '" + folder + "' && TMPDIR='" + folder + "' lintian --tag-display-limit 0 '" + deb +
                                "' 2>&1");
        std::vector<std::string> found;
        std::istringstream in(lintian.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) found.push_back(line);
        return found;
    }

    // What lintian's checks of a package's static library read of its
    // headers: the debug, .note and .comment sections, link-time
    // optimization's, whether code, data or init arrays hold bytes, and
    // readelf's own errors and warnings on it.
    std::set<std::string> staticLibrarySections(const std::string& deb)
    {
        const std::string unpacked = folder + "/sections";
        fs::remove_all(unpacked);
        std::set<std::string> read;
        if (run("dpkg-deb -x '" + deb + "' '" + unpacked + "'").status != 0) return read;
        const Ran sections =
            run("readelf -h -l -S -d -V -W '" + unpacked + "/usr/lib/" + multiarch + "/libplexorclient.a' 2>&1");
        std::istringstream in(sections.out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("readelf: ", 0) == 0) {
                read.insert(line);
                continue;
            }
            const size_t close = line.find("] ");
            if (line.find('[') == std::string::npos || close == std::string::npos) continue;
            std::istringstream fields(line.substr(close + 2));
            std::string name, type, address, offset, size;
            if (!(fields >> name >> type >> address >> offset >> size)) continue;
            const bool bytes = std::strtoull(size.c_str(), nullptr, 16) > 0;
            if (name == ".debug_info" || name == ".zdebug_info" || name == ".note" || name == ".comment")
                read.insert(name);
            else if (name.rfind(".gnu.lto", 0) == 0)
                read.insert(".gnu.lto");
            else if (bytes && (name.rfind(".text", 0) == 0 || name.rfind(".data", 0) == 0))
                read.insert(name.substr(0, 5) + " with bytes");
            else if (bytes && (name == ".preinit_array" || name == ".init_array" || name == ".fini_array"))
                read.insert(name + " with bytes");
        }
        fs::remove_all(unpacked);
        return read;
    }

    inline static std::string sMade, sOut, sRuntime, sDev;
    std::string folder, multiarch;
};

TEST_F(ClientDebs, TheLibraryAndItsDevelopmentFilesArePackagedWithTheirTriggerShlibsAndDependencies)
{
    const std::string& runtime = sRuntime;
    const std::string& dev = sDev;
    const std::string lib = "./usr/lib/" + multiarch + "/";
    struct Holds {
        const std::string& deb;
        std::vector<std::string> has, hasNot;
    };
    const Holds table[] = {
        {runtime, {lib + "libplexorclient.so.1 -> libplexorclient.so.1.0.0", lib + "libplexorclient.so.1.0.0",
                   "./usr/share/doc/libplexorclient1/copyright"},
         {"libplexorclient.a", "include/", ".pc"}},
        {dev, {lib + "libplexorclient.so -> libplexorclient.so.1", lib + "libplexorclient.a",
               lib + "pkgconfig/plexorclient.pc", lib + "cmake/PlexorClient/PlexorClientConfig.cmake",
               "./usr/include/plexor/client/CallModel.h", "./usr/include/plexor/client/PlexorClient.h"},
         {"libplexorclient.so.1.0.0", "AnswerBook.h"}},
    };
    for (const Holds& h : table) {
        const Ran contents = run("dpkg-deb -c '" + h.deb + "'");
        for (const auto& f : h.has) EXPECT_NE(contents.out.find(f), std::string::npos) << h.deb << ": " << f;
        for (const auto& f : h.hasNot) EXPECT_EQ(contents.out.find(f), std::string::npos) << h.deb << ": " << f;
    }
    const Ran control = run("dpkg-deb -e '" + runtime + "' '" + folder + "/control' && cat '" + folder +
                            "/control/triggers' '" + folder + "/control/shlibs'");
    EXPECT_NE(control.out.find("activate-noawait ldconfig"), std::string::npos) << control.out;
    EXPECT_NE(control.out.find("libplexorclient 1 libplexorclient1 (>= 1.0+gtest)"), std::string::npos) << control.out;
    EXPECT_NE(run("dpkg-deb -f '" + dev + "' Depends").out.find("libplexorclient1 (= 1.0+gtest)"), std::string::npos);
    EXPECT_NE(run("dpkg-deb -f '" + runtime + "' Depends").out.find("libssl3"), std::string::npos);
}

// lintian on each package in a shard of its own: the static library makes
// the development package's run the longest.
TEST_F(ClientDebs, LintianFindsNoErrorNorWarningInTheRuntimePackage)
{
    EXPECT_EQ(lintianFindings(sRuntime), std::vector<std::string>{});
}

// lintian parses the static library's section headers one by one, tens of
// thousands in the members of the sanitizer tree's library: it reads a copy
// whose library is one object partially linked from them
// (merged-static-copy), in which what lintian's library checks look at
// stays as it was.
TEST_F(ClientDebs, LintianFindsNoErrorNorWarningInTheDevelopmentPackage)
{
    const std::string copy = folder + "/copy/" + fs::path(sDev).filename().string();
    fs::create_directories(folder + "/copy");
    const Ran made = run("TMPDIR='" + folder + "' '" + plexor::test::sourceDir() + "/tests/tools/merged-static-copy' '" +
                         sDev + "' '" + copy + "' 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    const std::set<std::string> original = staticLibrarySections(sDev);
    EXPECT_EQ(original.count(".text with bytes"), 1u);
    EXPECT_EQ(staticLibrarySections(copy), original);
    EXPECT_EQ(lintianFindings(copy), std::vector<std::string>{});
}

// The development package's pkg-config file, unpacked anywhere, names the
// folders it was unpacked in.
TEST_F(ClientDebs, TheUnpackedPkgConfigFileFindsItsPrefixFromItsOwnPlace)
{
    const std::string lib = "./usr/lib/" + multiarch + "/";
    const std::string unpacked = folder + "/unpacked";
    ASSERT_EQ(run("dpkg-deb -x '" + sDev + "' '" + unpacked + "'").status, 0);
    const Ran flags = run("PKG_CONFIG_PATH='" + unpacked + lib.substr(1) + "pkgconfig' pkg-config --cflags --libs plexorclient");
    std::map<std::string, std::string> dirs;
    std::istringstream words(flags.out);
    for (std::string w; words >> w;)
        if (w.size() > 2 && (w.rfind("-I", 0) == 0 || w.rfind("-L", 0) == 0))
            dirs[w.substr(0, 2)] = fs::weakly_canonical(w.substr(2)).string();
    EXPECT_EQ(dirs["-I"], unpacked + "/usr/include/plexor") << flags.out;
    EXPECT_EQ(dirs["-L"], unpacked + "/usr/lib/" + multiarch) << flags.out;
    EXPECT_NE(flags.out.find("-std=c++20"), std::string::npos) << flags.out;
}

}  // namespace
