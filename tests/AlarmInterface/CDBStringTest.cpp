/*
 * Checks how tagged values are read from a change record, which has top-level tags followed by an
 * old and a new image. Each case calls one of three getters on a literal record and compares the
 * text, including the different answers for absent and unclosed tags. A last test shows that a
 * copied record does not follow later changes to the first.
 */
#include <gtest/gtest.h>

#include "platform/CDBString.h"

namespace {

struct ReadCase {
    const char* record;
    enum { Top, Old, New } kind;
    const char* tag;
    const char* expected;
};

TEST(CDBString, ReadsTopLevelValuesAndImages)
{
    // A tag missing from the new image is looked up in the old one, giving "O", but without a
    // <new> mark the answer is empty. The old lookup does not stop at <new>, giving "N". Entities
    // are decoded in one pass, so "&amp;lt;" becomes "&lt;" and not "<"; &quot; is left alone.
    const ReadCase cases[] = {
        {"<table>devicepool</table><action>U</action>", ReadCase::Top, "table", "devicepool"},
        {"<action>U</action>", ReadCase::Top, "table", "<notfound>"},
        {"<table>devicepool", ReadCase::Top, "table", ""},
        {"<table></table>", ReadCase::Top, "table", ""},
        {"<table>t</table><old><name>Pool A</name><new><name>Pool &amp; B</name>", ReadCase::Old, "name", "Pool A"},
        {"<table>t</table><old><name>Pool A</name><new><name>Pool &amp; B</name>", ReadCase::New, "name", "Pool & B"},
        {"<new><name>N</name>", ReadCase::Old, "name", ""},
        {"<old><name>O</name><new><pkid>1</pkid>", ReadCase::New, "name", "O"},
        {"<old><name>O</name>", ReadCase::New, "name", ""},
        {"<old><pkid>1</pkid><new><name>N</name>", ReadCase::Old, "name", "N"},
        {"<old><v>&lt;a&gt; &amp; b</v>", ReadCase::Old, "v", "<a> & b"},
        {"<old><v>&amp;lt;</v>", ReadCase::Old, "v", "&lt;"},
        {"<old><v>&quot;</v>", ReadCase::Old, "v", "&quot;"},
        {"<old><v>&amp;amp;</v>", ReadCase::Old, "v", "&amp;"},
        {"<old><v>&amp;gt;&lt;&amp;</v>", ReadCase::Old, "v", "&gt;<&"},
        {"<old><v>a&b&amp</v>", ReadCase::Old, "v", "a&b&amp"},
        {"<old><fkpkid>x</fkpkid><pkid>y</pkid>", ReadCase::Old, "pkid", "y"},
        {"<old><v>&lt;notfound&gt;</v>", ReadCase::Old, "v", "<notfound>"},
    };
    for (const ReadCase& c : cases) {
        const CDBString record(c.record);
        const std::string got = c.kind == ReadCase::Top ? record.getValue(c.tag)
                                : c.kind == ReadCase::Old ? record.getOldValue(c.tag)
                                                          : record.getNewValue(c.tag);
        EXPECT_EQ(got, c.expected) << c.record << " / " << c.tag;
    }
}

TEST(CDBString, CopiesByValueAsText)
{
    CDBString a("<table>x</table>");
    // Copied before the append, so b must still lack the action.
    CDBString b = a;
    a += "<action>I</action>";
    EXPECT_EQ(b, "<table>x</table>");
    EXPECT_EQ(a.getValue("action"), "I");
    EXPECT_EQ(b.getValue("<old>", 0), "<notfound>");
}

} // namespace
