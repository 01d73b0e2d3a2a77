/*
 * Pins down how alarm values store their type, names and text, and how the string helpers behave
 * at the edges of a buffer. The value tests go from the constructor through the getters, covering
 * fallbacks for empty names and the lengths at which text is cut. The helper tests fill small
 * buffers and check both the returned count and the resulting text, because callers can see a cut
 * in either.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AlarmInterface/AlarmUtility.h"
#include "AlarmInterface/AlarmValue.h"

namespace {

TEST(AlarmValue, ConstructorsSetTypeAndText)
{
    struct Case {
        AlarmValue value;
        AlarmValue::ParamType type;
        const char* text;
    };
    int dummy = 0;
    (void)dummy;
    // A pointer prints as hex without a prefix, so 0xbeef reads "beef"; a float prints with six
    // decimals; a null text becomes an empty String value.
    const Case cases[] = {
        {AlarmValue("a", -5), AlarmValue::Int, "-5"},
        {AlarmValue("a", 4294967295u), AlarmValue::UnsignedInt, "4294967295"},
        {AlarmValue("a", -7L), AlarmValue::Long, "-7"},
        {AlarmValue("a", 4294967295UL), AlarmValue::UnsignedLong, "4294967295"},
        {AlarmValue("a", 1.5f), AlarmValue::Float, "1.500000"},
        {AlarmValue("a", reinterpret_cast<void*>(0xbeef)), AlarmValue::Ptr, "beef"},
        {AlarmValue("a", true), AlarmValue::Boolean, "1"},
        {AlarmValue("a", false), AlarmValue::Boolean, "0"},
        {AlarmValue("a", "text"), AlarmValue::String, "text"},
        {AlarmValue("a", static_cast<const char*>(nullptr)), AlarmValue::String, ""},
        {AlarmValue("a", std::string("s")), AlarmValue::String, "s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.getAlarmValueType(), c.type) << c.text;
        EXPECT_STREQ(c.value.getAlarmValueStr(), c.text);
    }
    // These checks pick rows by position, so a row added above them shifts the indexes.
    // getAlarmValue() points at the typed content, which for a String is the characters
    // themselves.
    EXPECT_EQ(*static_cast<const int*>(cases[0].value.getAlarmValue()), -5);
    EXPECT_EQ(*static_cast<const unsigned long*>(cases[3].value.getAlarmValue()), 4294967295UL);
    EXPECT_STREQ(static_cast<const char*>(cases[8].value.getAlarmValue()), "text");
}

TEST(AlarmValue, NamesFallBackAndAreCut)
{
    AlarmValue empty("", 1);
    EXPECT_STREQ(empty.getAlarmParamName(), "Unknown");
    EXPECT_STREQ(empty.getAlarmParamNameText(), "Unknown");
    const std::string sixty(60, 'n');
    // A name of 60 characters is cut to 50, while the display text is set separately.
    AlarmValue longName(sixty.c_str(), 1, "Shown");
    EXPECT_EQ(std::string(longName.getAlarmParamName()), std::string(50, 'n'));
    EXPECT_STREQ(longName.getAlarmParamNameText(), "Shown");
    // An empty display text is ignored and the earlier one stays.
    longName.setAlarmParamNameText("");
    EXPECT_STREQ(longName.getAlarmParamNameText(), "Shown");

    const std::string big(300, 'v');
    // The constructor with four arguments keeps all 300 characters and leaves mParam empty. With a
    // null display text the parameter name is shown, as the copy's "b" proves below.
    AlarmValue whole("b", big.c_str(), 0, nullptr);
    EXPECT_EQ(std::string(whole.getAlarmValueStr()), big);
    EXPECT_STREQ(whole.mParam, "");
    // The short constructor cuts the same text to 129 characters.
    AlarmValue cut("c", big.c_str());
    EXPECT_EQ(std::strlen(cut.getAlarmValueStr()), 129u);
    AlarmValue copy(whole);
    EXPECT_EQ(std::string(copy.getAlarmValueStr()), big);
    EXPECT_STREQ(copy.getAlarmParamNameText(), "b");
}

TEST(AlarmUtility, BoundedCopyAndAppend)
{
    // Room for 50 characters and the terminator.
    char buf[51];
    EXPECT_EQ(AlarmUtility::safeStrCpy(buf, std::string(60, 'x').c_str(), sizeof buf), 50);
    // The buffer is already full, so nothing is appended and the count is 0.
    EXPECT_EQ(AlarmUtility::safeStrCat(buf, "y", sizeof buf), 0);
    EXPECT_EQ(std::strlen(buf), 50u);
    EXPECT_EQ(AlarmUtility::safeStrCpy(nullptr, "a", 5), 0);
    EXPECT_EQ(AlarmUtility::safeStrCpy(buf, "ab", 0), 0);
    AlarmUtility::safeStrCpy(buf, "ab", sizeof buf);
    // The size is that of the whole buffer, not of the room left: 5 allows four characters and the
    // terminator, so two of "cdef" fit behind "ab".
    EXPECT_EQ(AlarmUtility::safeStrCat(buf, "cdef", 5), 2);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(AlarmUtility::safeStrCat(buf, "", 50), 0);
}

TEST(AlarmUtility, EscapesNeverForgeOrCutPieces)
{
    char line[64] = "";
    // Control characters and DEL become visible hex text, so a value cannot start a new log line;
    // "<" is harmless there and stays.
    AlarmUtility::safeStrCatEscaped(line, "a\nb\r\x7f<", sizeof line);
    EXPECT_STREQ(line, "a\\x0ab\\x0d\\x7f<");
    char xml[64] = "";
    AlarmUtility::safeStrCatXml(xml, "\"/><Evil a='1'>&", sizeof xml);
    EXPECT_STREQ(xml, "&quot;/&gt;&lt;Evil a=&apos;1&apos;&gt;&amp;");
    // After "abc" four characters still fit before the terminator, but "&amp;" needs five.
    // Appending stops there, so the "d" is dropped as well.
    char tight[8] = "ab";
    AlarmUtility::safeStrCatXml(tight, "c&d", sizeof tight);
    EXPECT_STREQ(tight, "abc");   // "&amp;" does not fit whole
}

TEST(AlarmUtility, SplitsDelimitedLists)
{
    struct Case {
        const char* input;
        std::string expected[5];
    };
    // A piece that is just "&" means an empty field. Pieces beyond the fifth are dropped, and
    // fields without a piece keep what they held.
    const Case cases[] = {
        {"a,&,c", {"a", "", "c", "keep", "keep"}},
        {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5"}},
        {"solo", {"solo", "keep", "keep", "keep", "keep"}},
        {"a,,b", {"a", "", "b", "keep", "keep"}},
    };
    for (const Case& c : cases) {
        std::string fields[5] = {"keep", "keep", "keep", "keep", "keep"};
        AlarmUtility::ParseDeLimitedSTRs(fields, c.input, ",");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fields[i], c.expected[i]) << c.input << " field " << i;
    }
}

} // namespace
