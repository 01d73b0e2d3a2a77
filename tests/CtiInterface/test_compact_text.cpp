// Texts held in their own size: the fixed type's bound, the text read back
// as the fixed type, and the comparisons the tables key on; texts held only
// while they are not empty, texts that repeat another until they differ,
// values made at their first change, and maps and sets of a few entries in
// one block.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "CtiInterface/CtiCompactText.h"
#include "CtiInterface/CtiEchoText.h"
#include "CtiInterface/CtiFlatMap.h"
#include "CtiInterface/CtiFlatSet.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiLazy.h"
#include "CtiInterface/CtiSparseText.h"

namespace {

// Every row enters by two routes, as raw text and through the fixed type, and then goes back into
// a fixed value. Both routes must agree with each other and with the kept text, so the compact
// type can stand in for the fixed one without changing what is stored.
TEST(CtiCompactText, KeepsWhatTheFixedTypeKeepsAndReadsBackAsIt)
{
    // 200 characters are past the device name's bound of 128, so the last row must lose 72 of
    // them.
    const std::string longName(200, 'n');
    struct Case {
        const char* name;
        std::string in;
        std::string kept;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"short", "SEP000000001001", "SEP000000001001"},
        {"beyond the short-string room", "SEP0000000010010123456789", "SEP0000000010010123456789"},
        {"cut at the fixed bound", longName, std::string(128, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CtiCompactText<CCtiApiDeviceName> fromText(c.in.c_str());
        // Here the fixed type has already made the cut, while the line above hands over the uncut
        // text. The equality check below therefore holds for the long row only if the compact type
        // applies the same bound by itself.
        const CtiCompactText<CCtiApiDeviceName> fromFixed(CCtiApiDeviceName(c.in.c_str()));
        EXPECT_EQ(std::string(fromText.c_str()), c.kept);
        EXPECT_EQ(fromText.length(), c.kept.size());
        EXPECT_TRUE(fromText == fromFixed);
        const CCtiApiDeviceName back = fromText;
        EXPECT_EQ(std::string(back.c_str()), c.kept);
        EXPECT_EQ(back.length(), c.kept.size());
    }
    // A number keeps the number type's own bound.
    const CtiCompactText<CCtiApiCtiLineDir> number(std::string(60, '1').c_str());
    // This holds only while the number type's bound is at most 60: with a larger one all 60 digits
    // would be kept and the length would fall short of maxSize().
    EXPECT_EQ(number.length(), CCtiApiCtiLineDir::maxSize());
}

TEST(CtiCompactText, ComparesExactlyOrWithoutCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool same, sameIgnoringCase;
    };
    // The rows set apart a difference in case, in length ("SEPONE" is a prefix of "SEPONE2") and
    // in the last character at equal length. Only the difference in case may be forgiven, and only
    // by sameIgnoringCase.
    const Case cases[] = {
        {"SEPONE", "SEPONE", true, true},
        {"sepone", "SEPONE", false, true},
        {"SEPONE", "SEPONE2", false, false},
        {"SEPONE", "SEPONF", false, false},
        {"", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const CtiCompactText<CCtiApiDeviceName> a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.same);
        EXPECT_EQ(a.sameIgnoringCase(b), c.sameIgnoringCase);
    }
}

// A line's key finds its line whatever the device name's case, and only
// the same number and partition.
TEST(CtiCompactText, LineKeysFindTheirLine)
{
    // The hash and the equality have to agree. Since device names match without case,
    // "sepaaaa00001111" must also hash like "SEPAAAA00001111", or the lookup could miss a key that
    // the equality would accept.
    CtiHashMap<DeviceLineId, int, DeviceLineIdHash, DeviceLineIdEq> lines;
    lines[DeviceLineId{"SEPAAAA00001111", "1000", "Demo_PT"}] = 1;
    // Same device and number, but an empty partition: this has to be a second entry. If the
    // partition were left out of the equality, it would overwrite the 1 above and the first row
    // would find 2.
    lines[DeviceLineId{"SEPAAAA00001111", "1000", ""}] = 2;
    struct Case {
        DeviceLineId key;
        int found;   // 0: none
    };
    const Case cases[] = {
        {{"SEPAAAA00001111", "1000", "Demo_PT"}, 1},
        {{"sepaaaa00001111", "1000", "Demo_PT"}, 1},
        {{"SEPAAAA00001111", "1000", ""}, 2},
        {{"SEPAAAA00001111", "1000", "demo_pt"}, 0},
        {{"SEPAAAA00001111", "10000", "Demo_PT"}, 0},
        {{"SEPAAAA0000111", "1000", "Demo_PT"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.mDeviceName.c_str()) + "/" + c.key.mLineDN.c_str() + "/" +
                     c.key.mLinePartition.c_str());
        // Reset for every row, so a hit from the row before cannot carry over. No line is stored
        // with 0, which leaves 0 free to mean that nothing was found.
        int found = 0;
        lines.findValue(c.key, found);
        EXPECT_EQ(found, c.found);
    }
}

TEST(CtiSparseText, HoldsNothingWhileEmptyAndTheWholeTextOtherwise)
{
    const std::string longText(300, 'c');
    struct Case {
        const char* name;
        std::string first;
        std::string then;   // assigned over the first
    };
    const Case cases[] = {
        {"empty, then empty", "", ""},
        {"empty, then a text", "", "CSS1"},
        {"a text, then empty", "CSS1", ""},
        {"a text, then a longer one", "CSS1", longText},
        {"a long text, then a short one", longText, "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first text comes from a std::string and the second from a character pointer, so both
        // ways in are exercised, and the assignment has to replace whatever the first one left.
        CtiSparseText<> text(c.first);
        EXPECT_EQ(text.empty(), c.first.empty());
        EXPECT_EQ(std::string(text.c_str()), c.first);
        text = c.then.c_str();
        EXPECT_EQ(text.empty(), c.then.empty());
        EXPECT_EQ(text.size(), c.then.size());
        EXPECT_EQ(text.str(), c.then);
        EXPECT_EQ(std::string(text.data(), text.size()), c.then);
        const CtiSparseText<> copy(text);
        EXPECT_TRUE(copy == text);
        // The source changes after the copy was taken. If the two shared one block, the copy would
        // now read "x" as well.
        text.assign("x", 1);
        EXPECT_EQ(copy.str(), c.then) << "a copy owns its own text";
        EXPECT_EQ(copy == text, c.then == "x");
    }
    // A text with a NUL inside keeps its whole length, and wide texts hold
    // the same way.
    CtiSparseText<> withNul;
    // The length is given because a terminated read would stop after the "a" and keep one
    // character instead of three.
    withNul.assign("a\0b", 3);
    EXPECT_EQ(withNul.size(), 3u);
    CtiSparseText<wchar_t> wide(L"\u00c5s");
    EXPECT_EQ(wide.size(), 2u);
    EXPECT_EQ(std::wstring(wide.c_str()), L"\u00c5s");
    wide.clear();
    EXPECT_TRUE(wide.empty());
    // A cleared text must still hand out a pointer to a terminated empty string, since building a
    // std::wstring from a null pointer is undefined.
    EXPECT_EQ(std::wstring(wide.c_str()), L"");
}

TEST(CtiLazy, ReadsAsANewValueUntilItsFirstChangeMakesIt)
{
    struct Tables {
        CtiHashMap<uint32_t, uint32_t, UINT32Hash> waiting;
    };
    CtiLazy<Tables> lazy;
    EXPECT_EQ(lazy.made(), nullptr);
    // Reading through get() must work before anything is made, so callers need no null check
    // there; made() is the call that tells whether a value exists.
    EXPECT_TRUE(lazy.get().waiting.empty());
    EXPECT_EQ(lazy.made(), nullptr) << "reading makes nothing";
    lazy.edit().waiting[7] = 70;
    ASSERT_NE(lazy.made(), nullptr);
    // Compared by address: after the change get() gives the made value itself, not a copy of it or
    // the empty value read before.
    EXPECT_EQ(&lazy.get(), lazy.made());
    EXPECT_EQ(lazy.get().waiting.at(7), 70u);
    // Guards against edit() writing into a value that unmade holders read in common; the entry 7
    // to 70 would then show up here.
    const CtiLazy<Tables> other;
    EXPECT_TRUE(other.get().waiting.empty()) << "another holder still reads a new value";
    // Emptying the map inside is not the same as clearing the holder: the value has no entries
    // left but is still made, and only clear() below returns made() to null.
    lazy.made()->waiting.erase(7);
    EXPECT_TRUE(lazy.get().waiting.empty());
    EXPECT_NE(lazy.made(), nullptr) << "once made it stays";
    lazy.clear();
    EXPECT_EQ(lazy.made(), nullptr) << "cleared, it is given back";
    EXPECT_TRUE(lazy.get().waiting.empty());
    lazy.edit().waiting[8] = 80;
    EXPECT_EQ(lazy.get().waiting.at(8), 80u) << "and made anew at the next change";
}

TEST(CtiCompactWide, KeepsWhatTheFixedTypeKeepsAndReadsBackAsIt)
{
    const std::wstring longName(200, L'u');
    struct Case {
        const char* name;
        std::wstring in;
        std::wstring kept;
    };
    const Case cases[] = {
        {"empty", L"", L""},
        {"short", L"em", L"em"},
        {"beyond the short-string room", L"em-user-of-the-night-shift", L"em-user-of-the-night-shift"},
        {"not ASCII", L"\u00e9l\u00e8ve \u4e2d", L"\u00e9l\u00e8ve \u4e2d"},
        {"cut at the fixed bound", longName, std::wstring(128, L'u')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CtiCompactWide<CCtiApiLoginUserId> compact = CCtiApiLoginUserId(c.in.c_str());
        // Lengths count wide characters, not bytes: the row that is not ASCII has 7, with the
        // space counted.
        EXPECT_EQ(compact.length(), c.kept.size());
        EXPECT_EQ(compact.isEmpty(), c.kept.empty());
        EXPECT_TRUE(compact == c.kept.c_str());
        const CCtiApiLoginUserId back = compact;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(back)), c.kept);
        EXPECT_EQ(back.length(), c.kept.size());
        EXPECT_TRUE(compact == CtiCompactWide<CCtiApiLoginUserId>(back));
    }
    // Unlike the device names above, which also offer a comparison without case, login ids that
    // differ only in case must stay different.
    const CtiCompactWide<CCtiApiLoginUserId> upper = CCtiApiLoginUserId(L"EM"), lower = CCtiApiLoginUserId(L"em");
    EXPECT_FALSE(upper == lower) << "compared exactly";
    EXPECT_FALSE(upper == nullptr);
}

TEST(CtiEchoText, ReadsAsTheEchoedTextUntilItDiffersAndThenAsItsOwn)
{
    const std::string longText(300, '9');
    struct Case {
        const char* name;
        std::string echoed;
        std::string text;
        bool repeats;
    };
    const Case cases[] = {
        {"the same", "1000", "1000", true},
        {"another", "1000", "+14085551000", false},
        {"empty beside a number", "1000", "", false},
        {"a number beside an empty one", "", "1000", false},
        {"both empty", "", "", true},
        {"long and the same", longText, longText, true},
        {"long beside a short one", "1000", longText, false},
        {"a prefix of the echoed one", "10001", "1000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The echoed text is handed in at every call to of(), so a repeating text follows whatever
        // the caller passes. Callers must pass the text it was assigned beside.
        CtiEchoText t;
        EXPECT_EQ(t.of(c.echoed), c.echoed) << "a new text repeats";
        // The choice is made here by comparing the whole of both texts: "1000" beside "1000"
        // repeats, while "1000" beside "10001" is kept as its own although it is a prefix.
        t.assign(c.text, c.echoed);
        EXPECT_EQ(t.of(c.echoed), c.text);
        EXPECT_EQ(t.repeats(), c.repeats);
        // Set as its own, it reads as its own whatever it is beside.
        t = c.text;
        EXPECT_FALSE(t.repeats());
        // A repeating text would answer "other" here, so this shows that the echoed argument is
        // ignored once the text is its own, even when that text is empty.
        EXPECT_EQ(t.of("other"), c.text);
        t.repeat();
        EXPECT_EQ(t.of(c.echoed), c.echoed);
    }
}

TEST(CtiFlatSet, KeepsEachKeyOnceInTheOrderTheyCame)
{
    struct Step {
        const char* name;
        char op;   // '+' inserted, '-' erased by key, 'i' erased at its place, 'c' cleared
        int key;
        bool changed;   // what the insertion or erasure reports
        std::vector<int> after;
    };
    // The steps build on each other, because one set runs through them all: each starts from the
    // "after" of the step before, so moving or removing a row changes what the later ones must
    // expect.
    const Step steps[] = {
        {"first", '+', 7, true, {7}},
        {"second", '+', 3, true, {7, 3}},
        {"a key held already stays once, in its place", '+', 7, false, {7, 3}},
        {"third", '+', 9, true, {7, 3, 9}},
        {"the middle one erased", '-', 3, true, {7, 9}},
        {"an absent key erased", '-', 5, false, {7, 9}},
        {"the first erased at its place", 'i', 7, true, {9}},
        {"a key erased comes back last", '+', 7, true, {9, 7}},
        {"cleared", 'c', 0, true, {}},
        {"used again", '+', 1, true, {1}},
    };
    CtiFlatSet<int> set;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.op == '+') EXPECT_EQ(set.insert(s.key), s.changed);
        if (s.op == '-') EXPECT_EQ(set.erase(s.key), s.changed ? 1u : 0u);
        if (s.op == 'i') {
            auto at = set.find(s.key);
            ASSERT_NE(at, set.end());
            set.erase(at);
        }
        if (s.op == 'c') set.clear();
        // Compared as a sequence, not as a set, so an erasure must close the gap without
        // reordering: taking 3 out of {7, 3, 9} has to give {7, 9}, never {9, 7}.
        EXPECT_EQ(std::vector<int>(set.begin(), set.end()), s.after);
        EXPECT_EQ(set.size(), s.after.size());
        EXPECT_EQ(set.empty(), s.after.empty());
        for (int key : s.after) EXPECT_TRUE(set.contains(key));
        EXPECT_FALSE(set.contains(-1));
    }
}

// Each as a block of its own, and with one and two entries in the map
// itself: the same steps give the same entries, also past those in place.
template <class InPlace>
class CtiFlatMapTest : public ::testing::Test {};
using CtiFlatMapInPlace =
    ::testing::Types<std::integral_constant<size_t, 0>, std::integral_constant<size_t, 1>, std::integral_constant<size_t, 2>>;
// A typed suite varies over types, not numbers, so each in-place count is wrapped in an
// integral_constant and read back below as TypeParam::value.
TYPED_TEST_SUITE(CtiFlatMapTest, CtiFlatMapInPlace);

TYPED_TEST(CtiFlatMapTest, KeepsEntriesInTheOrderTheyCameThroughFindsChangesAndErasures)
{
    struct Step {
        const char* name;
        char op;   // '+' value set by key, '-' erased by key, 'i' erased at its place, 'c' cleared
        int key;
        int value;
        std::vector<std::pair<int, int>> after;
    };
    // Three entries are more than the largest in-place count of 2, so every variant passes its
    // in-place room at the third step and falls back below it with the later erasures.
    const Step steps[] = {
        {"first", '+', 7, 70, {{7, 70}}},
        {"second", '+', 3, 30, {{7, 70}, {3, 30}}},
        {"third", '+', 9, 90, {{7, 70}, {3, 30}, {9, 90}}},
        {"a present key changes in its place", '+', 3, 31, {{7, 70}, {3, 31}, {9, 90}}},
        {"the middle one erased", '-', 3, 0, {{7, 70}, {9, 90}}},
        {"an absent key erased", '-', 5, 0, {{7, 70}, {9, 90}}},
        {"the first erased at its place", 'i', 7, 0, {{9, 90}}},
        {"a key erased comes back last", '+', 7, 71, {{9, 90}, {7, 71}}},
        {"cleared", 'c', 0, 0, {}},
        {"used again", '+', 1, 10, {{1, 10}}},
    };
    // The values are unique_ptrs, which cannot be copied, so growing and closing gaps have to move
    // entries. A moved-from or lost value would show as a null pointer when read below.
    CtiFlatMap<int, std::unique_ptr<int>, std::equal_to<int>, TypeParam::value> map;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // For a new key the map first makes an empty pointer, which is then filled. For a present
        // key the pointer is replaced where it stands, so 3 goes from 30 to 31 and stays second.
        if (s.op == '+') map[s.key] = std::make_unique<int>(s.value);
        if (s.op == '-') {
            // Asked before the erasure, since afterwards the key is gone and the expected count
            // could no longer be told.
            const size_t had = map.contains(s.key) ? 1 : 0;
            EXPECT_EQ(map.erase(s.key), had);
        }
        if (s.op == 'i') {
            auto at = map.find(s.key);
            ASSERT_NE(at, map.end());
            map.erase(at);
        }
        if (s.op == 'c') map.clear();
        std::vector<std::pair<int, int>> seen;
        for (const auto& [key, value] : map) seen.emplace_back(key, *value);
        EXPECT_EQ(seen, s.after);
        EXPECT_EQ(map.size(), s.after.size());
        EXPECT_EQ(map.empty(), s.after.empty());
        for (const auto& [key, value] : s.after) {
            ASSERT_TRUE(map.contains(key));
            EXPECT_EQ(*map.find(key)->second, value);
        }
        EXPECT_EQ(map.find(-1), map.end());
    }
    // Past the few entries it grows one by one, the order and values hold.
    map.clear();
    // Keys run down from 100 to 61 while values run up from 0 to 39, so a map that sorted its keys
    // would fail the order check.
    for (int k = 0; k < 40; ++k) map[100 - k] = std::make_unique<int>(k);
    map.erase(90);
    int expected = 0;
    for (const auto& [key, value] : map) {
        // Key 90 held value 10, so the count steps over it: after key 91 with 9, the next entry
        // must be key 89 with 11.
        if (expected == 10) ++expected;
        EXPECT_EQ(key, 100 - expected);
        EXPECT_EQ(*value, expected);
        ++expected;
    }
    // Catches a walk that ends early, which the checks inside the loop would not notice.
    EXPECT_EQ(expected, 40);
    EXPECT_EQ(map.size(), 39u);
}

}  // namespace
