// The fuzz target's seed frames are requests the codec accepts, so the
// fuzzer starts from frames that reach every parser's whole path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "qbe/CQBEInterface.h"
#include "support/BuildDir.h"

namespace {

TEST(QbeFuzzSeeds, EverySeedParsesWithResultZero)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(plexor::test::sourceDir() + "/tests/qbe/fuzz/corpus/qbe_codec")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(frame.size(), 32u);
        CQBEInterface codec;
        codec.adaptToClientProtocolVersion(Qbe::load32(reinterpret_cast<const unsigned char*>(frame.data()) + Qbe::kOffVersion));
        QbeRequestArea area;
        EXPECT_EQ(codec.Parse(frame.data(), frame.size(), area), 0u);
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

}  // namespace
