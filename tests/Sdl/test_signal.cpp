/*
 * Pins the byte form of signals, the registry that turns type names into ids and objects, and the
 * rewriting of process ids by resolve. The layout tests compare written bytes with fixed offsets
 * or literals before reading them back, so a change made alike in insert and extract still fails.
 * The static type objects register their names before main runs the tests. Registry and runtime
 * identity are shared by the whole program, so a name added here stays taken for the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlIdGenerator.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSignal.h"
#include "support/InstalledRuntime.h"

namespace {
class HeaderOnly : public SdlSignal {
    SDL_SIGNAL_CLASS(HeaderOnly, SdlSignal)
};
// Must stay above Impostor::myType: statics of one source file are constructed in the order of
// their definitions, and the first to claim the name keeps it.
SdlSignalTypeT<HeaderOnly> HeaderOnly::myType("TestHeaderOnly");

class Impostor : public SdlSignal {
    SDL_SIGNAL_CLASS(Impostor, SdlSignal)
};
SdlSignalTypeT<Impostor> Impostor::myType("TestHeaderOnly");   // same name: loses

// Builds the word byte by byte, so the result does not depend on the host's byte order or on
// alignment: 44 33 22 11 gives 0x11223344. The top byte is made unsigned before its shift, since
// as an int a value from 0x80 up would reach the sign bit. The caller must make sure that four
// bytes exist at the offset.
uint32_t le32(const std::string& b, size_t at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
}  // namespace

TEST(SdlSignal, NewSignalsAndTimersHaveTheirDefaults)
{
    HeaderOnly s;
    EXPECT_EQ(s.mPriority, kNormalPriority);
    EXPECT_EQ(s.dataSize(), 140u);
    // Trace flags are single bits that differ by class: bit 31 here, bit 10 for the timer below,
    // bit 30 for SdlProcessNE further down.
    EXPECT_EQ(s.traceFlag(), 0x80000000u);
    EXPECT_STREQ(s.mSignalName, "TestHeaderOnly");
    SdlVerificationTimer t;
    EXPECT_EQ(t.mPriority, kHighPriority);
    EXPECT_EQ(t.mUserDefined, 0u);
    EXPECT_EQ(t.traceFlag(), 0x400u);
    EXPECT_EQ(SdlVerificationTimer::myType.kind(), kTimerSignal);
    EXPECT_EQ(SdlSignalType::create("SdlVerificationTimer"), nullptr);   // not rebuilt by name
}

TEST(SdlSignal, HeaderImageAtItsOffsets)
{
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    HeaderOnly s;
    s.mSdlSignalTag.tagId = 0x11223344;
    s.mSdlSignalTag.pid = SdlProcessId(3, 200, 9, 2);
    s.mSdlSignalTag.setUserInfo1("user one");
    s.mSdlSignalTag.setUserInfo2("0123456789012345678901234567890123");   // cut at 30
    s.mSenderPid = SdlProcessId(1, 200, 7, 1);
    s.mDestinationPid = SdlProcessId(2, 100, 0, 1);
    s.mPriority = kLowestPriority;

    SdlByteWriter w;
    s.insert(w);
    const std::string& b = w.bytes();
    ASSERT_EQ(b.size(), 140u);
    // A process id takes five words, a zero word and then its four numbers in constructor order.
    // The tag's id starts at 8, so 3, 200, 9, 2 stand at 12, 16, 20 and 24; the sender's starts at
    // 92 and the destination's at 112. The gap from 28 to 91 holds the two texts, checked below.
    struct { size_t at; uint32_t value; } words[] = {
        {0, 0}, {4, 0x11223344}, {8, 0}, {12, 3}, {16, 200}, {20, 9}, {24, 2},
        {92, 0}, {96, 1}, {100, 200}, {104, 7}, {108, 1},
        {112, 0}, {116, 2}, {120, 100}, {124, 0}, {128, 1},
        {132, 4}, {136, 0},
    };
    for (auto& wd : words) EXPECT_EQ(le32(b, wd.at), wd.value) << "offset " << wd.at;
    EXPECT_EQ(std::string(b.data() + 28), "user one");
    EXPECT_EQ(std::string(b.data() + 59), std::string("012345678901234567890123456789"));
    // Each text field is 31 bytes, 28 to 58 and 59 to 89. The 34 characters given for the second
    // are cut to 30, which fill 59 to 88 and leave 89 for the terminator. Two more bytes, 90 and
    // 91, bring the next word to 92.
    EXPECT_EQ(b[58], '\0');
    EXPECT_EQ(b[89], '\0');
    EXPECT_EQ(b[90], '\0');

    HeaderOnly r;
    SdlByteReader in(b);
    ASSERT_TRUE(r.extract(in));
    EXPECT_EQ(r.mSdlSignalTag.tagId, 0x11223344u);
    EXPECT_EQ(r.mSdlSignalTag.pid, s.mSdlSignalTag.pid);
    EXPECT_STREQ(r.mSdlSignalTag.userInfo1, "user one");
    EXPECT_EQ(r.mSenderPid, s.mSenderPid);
    EXPECT_EQ(r.mDestinationPid, s.mDestinationPid);
    EXPECT_EQ(r.mPriority, kLowestPriority);

    // Marker words are ignored on reading; a short image is refused.
    std::string marked = b;
    marked[0] = 'M';
    marked[136] = 'M';
    SdlByteReader in2(marked);
    EXPECT_TRUE(r.extract(in2));
    // Only the last word is incomplete here; the priority at 132 is wholly present. That it still
    // has its default afterwards shows that a refused image does not change it.
    SdlByteReader shortIn(b.data(), 139);
    HeaderOnly untouched;
    EXPECT_FALSE(untouched.extract(shortIn));
    EXPECT_EQ(untouched.mPriority, kNormalPriority);
}

TEST(SdlSignal, RegistryHandsOutIdsAndTheFirstNameWins)
{
    std::vector<const SdlSignalType*> all;
    SdlSignalType::getSdlSignalTypes(all);
    uint32_t lowest = ~0u;
    for (const SdlSignalType* t : all) lowest = std::min(lowest, t->id);
    // Impostor lost its name and has id 0, so a minimum of 501 also shows that such a type is left
    // out of the list.
    EXPECT_EQ(lowest, 501u);   // the first type object constructed
    EXPECT_NE(HeaderOnly::myType.id, 0u);
    EXPECT_EQ(Impostor::myType.id, 0u);
    SdlSignal* s = SdlSignalType::create("TestHeaderOnly");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(dynamic_cast<HeaderOnly*>(s), nullptr);
    delete s;

    // Asking for the id of an unknown name allots one and binds the name to it, but there is still
    // no class to build, so create gives nullptr. An id that was not handed out reads as empty
    // text, not as null.
    uint32_t fresh = SdlSignalType::getSignalId("NeverRegistered");
    EXPECT_GT(fresh, 501u);
    EXPECT_STREQ(SdlSignalType::getSignalName(fresh), "NeverRegistered");
    EXPECT_EQ(SdlSignalType::create("NeverRegistered"), nullptr);
    EXPECT_STREQ(SdlSignalType::getSignalName(123456), "");

    // A generator of its own, counting from after 500. Binding the same name to the same id twice
    // is accepted; nextId then gives 501, steps over the bound 502 and gives 503.
    SdlIdGenerator g(500);
    g.predefineIdForName("x", 502);
    g.predefineIdForName("x", 502);
    EXPECT_EQ(g.nextId(), 501u);
    EXPECT_EQ(g.nextId(), 503u);   // 502 is bound
    try {
        g.predefineIdForName("y", 502);
        FAIL() << "a clash must be refused";
    } catch (const SdlExceptionBase& e) {
        EXPECT_STREQ(e.mMessage, "ID already defined");
        EXPECT_EQ(e.mErrorId, 0);
    }
    // The refused clash must leave the first binding in place.
    EXPECT_STREQ(g.nameForId(502), "x");
}

TEST(SdlSignal, FieldEncodingsAreBounded)
{
    SdlByteWriter w;
    // The explicit length keeps the zero byte inside the string. All five bytes are written; on
    // reading, the text ends at the zero, yet the reader must still move past all five or the next
    // field would start in the wrong place.
    SdlSignal::insert(w, std::string("ab\0cd", 5));
    SdlSignal::insert(w, std::string());
    std::map<std::string, std::string> m{{"k2", "v2"}, {"k1", "v1"}};
    SdlSignal::insert(w, m);
    SdlSignal::insert(w, std::map<std::string, std::string>());
    const std::string& b = w.bytes();
    const char expect[] = "\x05\0\0\0ab\0cd"
                          "\0\0\0\0"
                          "\x02\0\0\0"
                          "\x02\0\0\0k1\x02\0\0\0v1"
                          "\x02\0\0\0k2\x02\0\0\0v2"
                          "\0\0\0\0";
    // Subtracting 1 drops only the literal's own terminator. The 45 bytes are 9 for the first
    // text, 4 for the empty one, 4 for the map count, 12 for each pair and 4 for the empty map.
    // The pairs come in key order, k1 first, though k2 was given first.
    ASSERT_EQ(b, std::string(expect, sizeof expect - 1));

    SdlByteReader r(b);
    std::string t1, t2;
    // m2 starts with an entry so that reading an empty map has to clear it, not merely add
    // nothing.
    std::map<std::string, std::string> m1, m2{{"old", "x"}};
    ASSERT_TRUE(SdlSignal::extract(r, t1) && SdlSignal::extract(r, t2));
    EXPECT_EQ(t1, "ab");   // ends at the zero byte
    EXPECT_EQ(t2, "");
    ASSERT_TRUE(SdlSignal::extract(r, m1) && SdlSignal::extract(r, m2));
    EXPECT_EQ(m1, m);
    EXPECT_TRUE(m2.empty());

    // Repeated key: the second value wins.
    const char dup[] = "\x02\0\0\0\x01\0\0\0k\x01\0\0\0a\x01\0\0\0k\x01\0\0\0b";
    SdlByteReader rd(dup, sizeof dup - 1);
    std::map<std::string, std::string> md;
    ASSERT_TRUE(SdlSignal::extract(rd, md));
    EXPECT_EQ(md["k"], "b");

    // Lengths and counts beyond the bytes are refused, the target unchanged.
    struct { const char* bytes; size_t n; } bad[] = {
        {"\x10\0\0\0abc", 7},                 // text longer than the data
        {"\xff\xff\xff\xff", 4},              // huge text length
        {"\xff\xff\xff\x0f", 4},              // huge map count
        {"\x01\0\0", 3},                      // short length word
    };
    for (auto& c : bad) {
        SdlByteReader rb(c.bytes, c.n);
        std::string t = "keep";
        std::map<std::string, std::string> mm{{"keep", "1"}};
        // Only the row ending in 0x0f is read as a map; it claims 0x0fffffff entries with no bytes
        // behind them. The other rows are read as text.
        bool ok = c.n == 4 && c.bytes[3] == '\x0f' ? SdlSignal::extract(rb, mm) : SdlSignal::extract(rb, t);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(rb.failed());
        EXPECT_EQ(t, "keep");
        EXPECT_EQ(mm.size(), 1u);
    }
}

// Names looked up over and over in changing orders, more kinds than a
// thread keeps at hand, with names one character short or long: each gives
// the type registered under exactly that name, or none.
TEST(SdlSignal, TypesFoundByNameInAnyOrderAreTheirNamesOwn)
{
    std::vector<const SdlSignalType*> types;
    SdlSignalType::getSdlSignalTypes(types);
    ASSERT_GE(types.size(), 12u);
    std::map<std::string, const SdlSignalType*> byName;
    // The expected answers come from the registry's own list, because a name shortened or
    // lengthened by one character could itself be registered.
    for (const SdlSignalType* t : types) byName.emplace(t->sdlSignalName, t);
    std::vector<std::string> names;
    for (size_t i = 0; i < 12; ++i) names.push_back(types[i]->sdlSignalName);
    const auto expect = [&](const std::string& name) {
        const auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < names.size(); ++i) {
            // Pass 1 runs backwards, the others in steps of five. As 5 and 12 share no factor,
            // every name comes up once a pass: 0, 5, 10, 3, 8, 1 and so on.
            const std::string& n = names[pass == 1 ? names.size() - 1 - i : (i * 5) % names.size()];
            // A repeat, two near misses, another name and then the first again: a remembered
            // answer must not be given for a name that only resembles it.
            for (const std::string& asked : {n, n, n.substr(0, n.size() - 1), n + "x", names[0], n}) {
                EXPECT_EQ(SdlSignalType::find(std::string_view(asked)), expect(asked)) << asked;
                EXPECT_EQ(SdlSignalType::find(asked.c_str()), expect(asked)) << asked;
            }
        }
    }
    // A default string_view has a null data pointer and length zero.
    EXPECT_EQ(SdlSignalType::find(std::string_view()), expect(""));
}

// Every width read little-endian at every offset a field can start at,
// the top bit kept unsigned; a read past the end fails and leaves its
// target as it was.
TEST(SdlSignal, IntegersReadLittleEndianAtAnyOffset)
{
    // The bytes all differ, so a wrong offset or order shows in the value, and the last six have
    // their top bit set, so a sign extension would show too.
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};
    struct Case {
        size_t at;
        int width;
        uint64_t value;
    };
    const Case cases[] = {
        {.at = 0, .width = 8, .value = 0x01},
        {.at = 14, .width = 8, .value = 0xff},
        {.at = 0, .width = 16, .value = 0x0201},
        {.at = 1, .width = 16, .value = 0x0302},
        {.at = 13, .width = 16, .value = 0xfffe},
        {.at = 0, .width = 32, .value = 0x04030201},
        {.at = 1, .width = 32, .value = 0x05040302},
        {.at = 2, .width = 32, .value = 0x06050403},
        {.at = 3, .width = 32, .value = 0x07060504},
        {.at = 11, .width = 32, .value = 0xfffefdfc},
        {.at = 0, .width = 64, .value = 0x0807060504030201},
        {.at = 7, .width = 64, .value = 0xfffefdfcfbfa0908},
    };
    for (const Case& c : cases) {
        SdlByteReader r(bytes, sizeof bytes);
        ASSERT_TRUE(r.skip(c.at));
        uint64_t got = 0;
        bool ok = false;
        if (c.width == 8) {
            uint8_t v = 0;
            ok = r.get8(v);
            got = v;
        } else if (c.width == 16) {
            uint16_t v = 0;
            ok = r.get16(v);
            got = v;
        } else if (c.width == 32) {
            uint32_t v = 0;
            ok = r.get32(v);
            got = v;
        } else {
            ok = r.get64(got);
        }
        EXPECT_TRUE(ok) << c.width << " bits at " << c.at;
        EXPECT_EQ(got, c.value) << c.width << " bits at " << c.at;
        EXPECT_EQ(r.position(), c.at + static_cast<size_t>(c.width / 8));
    }
    // One byte short of each width at the end.
    for (int width : {16, 32, 64}) {
        SdlByteReader r(bytes, sizeof bytes);
        // Leaves one byte fewer than the width: for 32 bits it skips 15 - 4 + 1 = 12 and leaves 3.
        ASSERT_TRUE(r.skip(sizeof bytes - static_cast<size_t>(width / 8) + 1));
        uint16_t v16 = 0x5a5a;
        uint32_t v32 = 0x5a5a5a5a;
        uint64_t v64 = 0x5a5a5a5a5a5a5a5a;
        const bool ok = width == 16 ? r.get16(v16) : width == 32 ? r.get32(v32) : r.get64(v64);
        EXPECT_FALSE(ok) << width;
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(v16, 0x5a5a);
        EXPECT_EQ(v32, 0x5a5a5a5au);
        EXPECT_EQ(v64, 0x5a5a5a5a5a5a5a5au);
    }
}

TEST(SdlSignal, ProcessNEByteFormAndDump)
{
    SdlProcessNE ne;
    ne.setSrcSignal(HeaderOnly::myType.id, "TestHeaderOnly");
    EXPECT_EQ(ne.traceFlag(), 0x40000000u);
    // Header, length word, then the 14 characters of the name without a terminator. The source
    // signal's id is not among the bytes after the header, as ids depend on the order of
    // registration; the reader looks it up by name.
    EXPECT_EQ(ne.dataSize(), 140u + 4 + 14);
    SdlByteWriter w;
    ne.insert(w);
    ASSERT_EQ(w.size(), ne.dataSize());
    EXPECT_EQ(le32(w.bytes(), 140), 14u);
    EXPECT_EQ(w.bytes().substr(144), "TestHeaderOnly");

    SdlProcessNE back;
    SdlByteReader r(w.bytes());
    ASSERT_TRUE(back.extract(r));
    EXPECT_EQ(back.getSrcSignalId(), HeaderOnly::myType.id);   // rebuilt from the name
    EXPECT_STREQ(back.getSrcSignalName(), "TestHeaderOnly");

    char area[64];
    SdlDumpDataBuffer d(area, sizeof area);
    back.dumpData(d);
    // Takes the dumped text by its count, so no terminating zero is relied on.
    EXPECT_EQ(std::string(area, d.count()), "Src: TestHeaderOnly");

    // Ends after 6 of the name's 14 characters, while the length word still says 14.
    std::string cut = w.bytes().substr(0, 150);
    SdlByteReader rc(cut);
    SdlProcessNE partial;
    EXPECT_FALSE(partial.extract(rc));
}

TEST(SdlSignal, ResolveGivesRemoteIdsTheirLocalMeaning)
{
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    SdlProcessType t = SdlProcessControl::createProcessType("ResolveTarget", 0);
    HeaderOnly s;
    // The second argument is the application, the third the process number. The destination comes
    // with number 0 and gets that of the type named in resolve; the sender's 12 must survive, with
    // only the name added.
    s.mDestinationPid.setProcessId(1, 200, 0, 1);
    s.mSenderPid.setProcessId(2, 100, 12, 3);
    SdlSignal::resolve(s, "ResolveTarget", "StationD");
    EXPECT_EQ(s.mDestinationPid.mSdlProcessNumber, t->sdlProcessNumber);
    EXPECT_FALSE(s.mDestinationPid.hasName());
    EXPECT_STREQ(s.mSenderPid.processName(), "StationD");
    EXPECT_EQ(s.mSenderPid.mSdlProcessNumber, 12u);
}

// Senders of other applications, one after another as a link brings them:
// each keeps its own name, one (name, application) pair is one shared
// text, and the same name of another application is an entry of its own.
TEST(SdlSignal, ResolvedSenderNamesFollowEachSignalsNameAndApplication)
{
    sdlRuntime().setIdentity(plexor::test::testIdentity());
    struct Sender {
        uint32_t app;
        const char* name;
    };
    // The order matters: a repeat, then a change of name alone, of application, an empty name, one
    // longer and one shorter by a character, and last a return to pairs seen before.
    const Sender senders[] = {
        {.app = 100, .name = "StationD"}, {.app = 100, .name = "StationD"}, {.app = 100, .name = "StationE"},
        {.app = 101, .name = "StationD"}, {.app = 100, .name = ""},         {.app = 100, .name = "StationDx"},
        {.app = 100, .name = "Station"},  {.app = 101, .name = "StationD"}, {.app = 100, .name = "StationD"},
    };
    // Keeps the pointers, not copies of the text, since sharing is what is tested. They are
    // compared after the signal they came from is gone, so the text must outlive it.
    std::map<std::pair<uint32_t, std::string>, const char*> shared;
    for (const Sender& f : senders) {
        HeaderOnly s;
        s.mDestinationPid.setProcessId(1, 200, 7, 1);
        s.mSenderPid.setProcessId(2, f.app, 12, 3);
        SdlSignal::resolve(s, "", f.name);
        ASSERT_NE(s.mSenderPid.processName(), nullptr);
        EXPECT_STREQ(s.mSenderPid.processName(), f.name) << f.app;
        EXPECT_EQ(s.mSenderPid.mSdlAppId, f.app);
        const auto [it, first] = shared.try_emplace({f.app, f.name}, s.mSenderPid.processName());
        if (!first) EXPECT_EQ(it->second, s.mSenderPid.processName()) << f.app << " " << f.name;
    }
    // Both keys were entered by the loop; for a missing one, operator[] would add a null pointer
    // and the comparison would mean nothing. The inner parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_NE((shared[{100, "StationD"}]), (shared[{101, "StationD"}]));
}
