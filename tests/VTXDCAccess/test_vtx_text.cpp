// The records' IPv6 text forms, with compressing made idempotent, and the
// bounded outputs of the text operations.

#include <gtest/gtest.h>

#include "VtxTestSupport.h"

using namespace vtxtest;

namespace {

std::string compress(const std::string& in)
{
    char out[256];
    mmfElement::compressIPv6String(in.c_str(), out, sizeof out);
    return out;
}

std::string expand(const std::string& in)
{
    char out[256];
    mmfElement::expandIPv6String(in.c_str(), out, sizeof out);
    return out;
}

}  // namespace

TEST(StatusRecordText, CompressAndExpand)
{
    Traced traced;
    struct Case {
        const char* in;
        const char* compressed;
        const char* expanded;
    } cases[] = {
        {"fe80:0:0:0:2:0:0:0", "fe80::2:0:0:0", "fe80:0000:0000:0000:0002:0000:0000:0000"},
        {"0:1:0:0:0:2:3:4", "0:1::2:3:4", "0000:0001:0000:0000:0000:0002:0003:0004"},
        {"0000:0000:0000:0000:0000:0000:0000:0001", "::1", "0000:0000:0000:0000:0000:0000:0000:0001"},
        {"1:2:3:4:5:6:7:0", "1:2:3:4:5:6:7::", "0001:0002:0003:0004:0005:0006:0007:0000"},
        {"2001:0db8:0000:0000:0001:0000:0000:0001", "2001:db8::1:0:0:1", "2001:0db8:0000:0000:0001:0000:0000:0001"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2:3:4:5:6", "2001:0db8:0001:0002:0003:0004:0005:0006"},
        {"2001:db8::1", "2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
        {"::", "::", "0000:0000:0000:0000:0000:0000:0000:0000"},
        {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7::", "0001:0002:0003:0004:0005:0006:0007:0000"},
        {"::2:3:4:5:6:7:8", "::2:3:4:5:6:7:8", "0000:0002:0003:0004:0005:0006:0007:0008"},
        {"FE80::ABCD", "FE80::ABCD", "FE80:0000:0000:0000:0000:0000:0000:ABCD"},
        {"", "", ""},
        // Already compressed: the same address comes out.
        {"fe80::2:0:0:0", "fe80::2:0:0:0", "fe80:0000:0000:0000:0002:0000:0000:0000"},
        {"2001:db8::1:0:0:1", "2001:db8::1:0:0:1", "2001:0db8:0000:0000:0001:0000:0000:0001"},
        {"0:1::2:3:4", "0:1::2:3:4", "0000:0001:0000:0000:0000:0002:0003:0004"},
        {"*:fe80::2:0:0:0", "*:fe80::2:0:0:0", nullptr},
        {"*:fe80:0:0:0:2:0:0:0", "*:fe80::2:0:0:0", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compress(c.in), c.compressed) << c.in;
        if (c.expanded) { EXPECT_EQ(expand(c.in), c.expanded) << c.in; }
        EXPECT_EQ(compress(compress(c.in)), c.compressed) << c.in;
    }
    traced.sdi.clear();
    EXPECT_EQ(compress("10.1.1.1"), "10.1.1.1");
    EXPECT_EQ(expand("10.1.1.1"), "10.1.1.1");
    EXPECT_TRUE(traced.sdi.has("invalid colon count in ipv6 string : 0"));
    char stage[64];
    mmfElement::normalize_doublecol("2001:db8::::1:::1", stage, sizeof stage);
    EXPECT_STREQ(stage, "2001:db8::1:0:0:1");
}

TEST(StatusRecordText, PaddingColonsAndBoundedOutputs)
{
    struct Pad {
        const char* in;
        const char* out;
    } pads[] = {{"2001:db8:1:2", "2001:0db8:0001:0002"}, {"*:db8:1", "*:0db8:0001"}, {"2001:db8::1", ""},
                {"abcde:1", "abcde:0001"}};
    for (const auto& p : pads) {
        char out[64] = "junk";
        mmfElement::paddingIPv6String(p.in, out, sizeof out);
        EXPECT_STREQ(out, p.out) << p.in;
    }
    struct Colons {
        const char* in;
        const char* out;
    } colons[] = {{"00:11:22", "00 11 22"}, {"0a1b2c3d", "0a 1b 2c 3d"}, {"", ""}, {"ab", "ab"}};
    for (const auto& c : colons) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.in);
        mmfElement::removeColonsfromStr(text, sizeof text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
    // A buffer that holds only its input: the longer result is cut inside it.
    char exact[9] = "0a1b2c3d";
    mmfElement::removeColonsfromStr(exact, sizeof exact);
    EXPECT_STREQ(exact, "0a 1b 2c");
    EXPECT_EQ(mmfElement::searchNumColons("a:b::c"), 3);
    EXPECT_EQ(mmfElement::searchNumColons(""), 0);

    // 27 one-digit groups: padded they need 134 characters.
    std::string many;
    for (int i = 0; i < 27; ++i) many += (i ? ":" : "") + std::to_string(i % 10);
    ASSERT_EQ(many.size(), 53u);
    struct Guarded {
        char field[55];
        char guard[8];
    } g;
    std::memset(&g, 0x5A, sizeof g);
    mmfElement::paddingIPv6String(many.c_str(), g.field, sizeof g.field);
    EXPECT_EQ(std::strlen(g.field), 54u);
    for (char c : g.guard) EXPECT_EQ(c, 0x5A);
    const std::string colonRich = std::string(130, ':');
    std::memset(&g, 0x5A, sizeof g);
    mmfElement::compressIPv6String(colonRich.c_str(), g.field, sizeof g.field);
    mmfElement::expandIPv6String(colonRich.c_str(), g.field, sizeof g.field);
    mmfElement::normalize_doublecol(("1" + colonRich + "2").c_str(), g.field, sizeof g.field);
    EXPECT_LT(std::strlen(g.field), 55u);
    for (char c : g.guard) EXPECT_EQ(c, 0x5A);
}

TEST(StatusRecordText, ProviderRecordsStoreOneAddressInBothForms)
{
    TableRoot root;
    PlexorProviderTable t(PLEXORMMF, kPlexorProviderTableName);
    ASSERT_TRUE(t.createMMF());
    struct Case {
        const char* in;
        const char* stored;
    } cases[] = {{"fe80::2:0:0:0", "fe80::2:0:0:0"},
                 {"2001:db8::1:0:0:1", "2001:db8::1:0:0:1"},
                 {"0:1::2:3:4", "0:1::2:3:4"},
                 {"10.1.1.1", "10.1.1.1"}};
    for (const auto& c : cases) {
        PlexorProviderElement e;
        vtxbytes::setText(e.szIPv6, sizeof e.szIPv6, c.in);
        vtxbytes::setText(e.szExpandedIPv6, sizeof e.szExpandedIPv6, mmfElement::expanded(c.in).c_str());
        PlexorProviderElement copy;
        copy.copyElem(e);
        EXPECT_STREQ(copy.szIPv6, c.stored) << c.in;
        const int offset = t.AddNewElement(e);
        ASSERT_GT(offset, 0);
        ASSERT_TRUE(t.updateElement(offset, copy));
        PlexorProviderElement row;
        ASSERT_TRUE(t.getCopy(offset, row));
        EXPECT_STREQ(row.szIPv6, c.stored) << c.in;
        EXPECT_EQ(mmfElement::expanded(row.szIPv6), std::string(row.szExpandedIPv6)) << c.in;
    }
}
