// The item limits of the provider requests as one table: each stated
// maximum is accepted, one past it gives the stated code, or, where no code
// is stated, the text is cut to its stated length.

#include <gtest/gtest.h>

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

// What the request kept of the item at refOff.
using Kept = std::string (*)(const QbeRequestArea&);
// Each instance reads one text field, so a table row can name the field through a plain function
// pointer. The fallback text is 12 characters long, so a row that expects 0 characters kept fails
// when the area holds no request of type T.
template <class T, auto M>
std::string keptText(const QbeRequestArea& a)
{
    const T* o = a.as<T>();
    return o ? std::string((o->*M).c_str()) : "<no request>";
}
// Names the type once for both template arguments, since the member pointer needs it spelled out
// as well.
#define KEPT(T, M) &keptText<T, &T::M>

using Single = CCtiApiProviderGetSingleDeviceInfoRequest;
using SingleLines = CCtiApiProviderGetSingleDeviceAndLinesRequest;
using Acquire = CCtiApiProviderDeviceAcquireRequest;
using DeAcquire = CCtiApiProviderDeviceDeAcquireRequest;
using Add = CCtiApiProviderDeviceAddRemoteDestinationRequest;
using Update = CCtiApiProviderDeviceUpdateRemoteDestinationRequest;
using Remove = CCtiApiProviderDeviceRemoveRemoteDestinationRequest;
using Pickup = CCtiApiProviderPickupNotificationRegisterRequest;
using PickupOff = CCtiApiProviderPickupNotificationUnRegisterRequest;

// One row is one frame with a single item at the size under test. The kept length is checked for
// refused rows too, because a refusal still leaves a request to look at.
struct TextLimit {
    const char* what;
    uint32_t pdu, fixed, refOff;
    uint32_t size;       // item size sent: characters + NUL
    uint32_t result;
    size_t keptLength;   // characters kept
    Kept kept;
};

constexpr uint32_t kOk = 0, kNameTooLong = 0x8CCC0022, kAboveLimit = 0x8CCC0054;

// The sizes count the NUL. A name of 129 is 128 characters and fits; one of 130 gives kNameTooLong
// but still keeps the first 128. A number of 128 gives kAboveLimit and keeps nothing. Pickup texts
// are cut without a code: size 61 is 60 characters, of which 49 stay.
const TextLimit kTextLimits[] = {
    {"single device name", 130, 12, 36, 129, kOk, 128, KEPT(Single, mDeviceName)},
    {"single device name", 130, 12, 36, 130, kNameTooLong, 128, KEPT(Single, mDeviceName)},
    {"single device name", 130, 12, 36, 0, kOk, 0, KEPT(Single, mDeviceName)},
    {"device and lines name", 285, 12, 36, 129, kOk, 128, KEPT(SingleLines, mDeviceName)},
    {"device and lines name", 285, 12, 36, 130, kNameTooLong, 128, KEPT(SingleLines, mDeviceName)},
    {"acquire name", 212, 12, 36, 129, kOk, 128, KEPT(Acquire, mDeviceName)},
    {"acquire name", 212, 12, 36, 130, kNameTooLong, 128, KEPT(Acquire, mDeviceName)},
    {"de-acquire name", 214, 12, 36, 130, kNameTooLong, 128, KEPT(DeAcquire, mDeviceName)},
    {"add number", 290, 40, 44, 127, kOk, 126, KEPT(Add, mRemoteDestinationNumber)},
    {"add number", 290, 40, 44, 128, kAboveLimit, 0, KEPT(Add, mRemoteDestinationNumber)},
    {"update number", 288, 48, 44, 127, kOk, 126, KEPT(Update, mRemoteDestinationNumber)},
    {"update number", 288, 48, 44, 128, kAboveLimit, 0, KEPT(Update, mRemoteDestinationNumber)},
    {"update new number", 288, 48, 68, 127, kOk, 126, KEPT(Update, mNewRemoteDestinationNumber)},
    {"update new number", 288, 48, 68, 128, kAboveLimit, 0, KEPT(Update, mNewRemoteDestinationNumber)},
    {"remove number", 292, 20, 44, 127, kOk, 126, KEPT(Remove, mRemoteDestinationNumber)},
    {"remove number", 292, 20, 44, 128, kAboveLimit, 0, KEPT(Remove, mRemoteDestinationNumber)},
    // No code stated: cut to the stated length.
    {"remote device name", 290, 40, 36, 200, kOk, 128, KEPT(Add, mCtiRemoteDeviceName)},
    {"pickup number", 259, 20, 36, 61, kOk, 49, KEPT(Pickup, mPickupGroupDN)},
    {"pickup partition", 259, 20, 44, 65, kOk, 64, KEPT(Pickup, mPickupGroupPartition)},
    {"pickup partition", 259, 20, 44, 68, kOk, 64, KEPT(Pickup, mPickupGroupPartition)},
    {"pickup partition off", 261, 20, 44, 68, kOk, 64, KEPT(PickupOff, mPickupGroupPartition)},
};

TEST(QbeItemLimits, EachTextAtItsMaximumAndOnePast)
{
    for (const TextLimit& c : kTextLimits) {
        HandFrame f(c.pdu, c.fixed);
        f.word(32, 1);
        // The other remote-destination numbers are short, so only this item is at its limit.
        if (c.pdu == 290 || c.pdu == 288 || c.pdu == 292) {
            // For a row that tests offset 44 or 68, the reference written here is replaced further
            // down by the long text's.
            f.text(44, "1");
            if (c.pdu == 288) f.text(68, "2");
        }
        // Size 0 needs its own branch, as c.size - 1 would wrap to 0xFFFFFFFF. An empty reference
        // at offset 0 passes the bounds check.
        if (c.size == 0) {
            f.ref(c.refOff, 0, 0);
        } else {
            // text adds the NUL, so size - 1 characters make an item of exactly c.size bytes.
            f.text(c.refOff, std::string(c.size - 1, 'x'));
        }
        CQBEInterface codec;
        QbeRequestArea area;
        EXPECT_EQ(codec.Parse(f.data(), f.size(), area), c.result) << c.what << " size " << c.size;
        EXPECT_EQ(c.kept(area).size(), c.keptLength) << c.what << " size " << c.size;
    }
}

TEST(QbeItemLimits, NameTooLongStillBuildsTheWholeRequest)
{
    HandFrame f(212, 12);
    f.word(32, 44);
    // 140 characters are past the 128 allowed. Unlike the number limit, this code comes with a
    // request whose id and object name are filled in, so a caller can still answer it by id.
    f.text(36, std::string(140, 'n'));
    CQBEInterface codec;
    QbeRequestArea area;
    ASSERT_EQ(codec.Parse(f.data(), f.size(), area), 0x8CCC0022u);
    const auto* a = area.as<Acquire>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mApiRequestID, 44u);
    EXPECT_EQ(std::string(a->mApiObjectName.c_str()), "DeviceAcquireRequest");
}

// A refused number stops the parse before any other item is looked at: the
// device name item lies outside the frame and is never checked.
TEST(QbeItemLimits, NumberLimitComesBeforeEveryItemCheck)
{
    HandFrame f(290, 40);
    f.ref(36, 0xFFFF0000, 4);
    // 127 digits and the NUL make 128, one past the limit, so the number's code wins over that of
    // the misplaced device name.
    f.text(44, std::string(127, '9'));
    CQBEInterface codec;
    QbeRequestArea area;
    EXPECT_EQ(codec.Parse(f.data(), f.size(), area), 0x8CCC0054u);
    // The same misplaced item with a short number gives the bounds code. This proves that the
    // first frame would have failed there, had the parse got that far.
    HandFrame g(290, 40);
    g.ref(36, 0xFFFF0000, 4);
    g.text(44, "9");
    EXPECT_EQ(codec.Parse(g.data(), g.size(), area), 0x8CCC0052u);
}

// No code is stated for this name: 51 units go in, the parse returns 0 and 50 are kept.
TEST(QbeItemLimits, DestinationNameIsCutAtFiftyUnits)
{
    HandFrame f(290, 40);
    f.text(44, "1");
    f.wide(52, std::u16string(51, u'n'), 51);
    CQBEInterface codec;
    QbeRequestArea area;
    ASSERT_EQ(codec.Parse(f.data(), f.size(), area), 0u);
    EXPECT_EQ(area.as<Add>()->mRemoteDestinationName.length(), 50u);
}

// The client's version decides whether the call type is read.
TEST(QbeItemLimits, CallTypeIsReadFromFifteenOn)
{
    // The upper 16 bits hold the major version: 0xE0000 is 14 and leaves the call type at 0,
    // 0xF0000 is 15 and reads the 3 from the frame.
    struct Case {
        uint32_t version, callType;
    } cases[] = {{0xE0000, 0}, {0xF0000, 3}, {0x100000, 3}, {0x80000, 0}};
    for (const Case& c : cases) {
        HandFrame f(11, 8, c.version);
        f.word(36, 3);
        CQBEInterface codec;
        // The codec must be told the version before Parse, as the choice of fields depends on it.
        codec.adaptToClientProtocolVersion(c.version);
        QbeRequestArea area;
        ASSERT_EQ(codec.Parse(f.data(), f.size(), area), 0u);
        EXPECT_EQ(area.as<CCtiApiAllocateGlobalCallHandleRequest>()->mCallType, c.callType) << std::hex << c.version;
    }
}

TEST(QbeItemLimits, PickupRegisterTracesItsParse)
{
    TraceRecorder trace;
    // The fixed part stays all zero, so both text references are empty items at offset 0, which
    // parse with result 0.
    HandFrame f(259, 20);
    CQBEInterface codec;
    QbeRequestArea area;
    ASSERT_EQ(codec.Parse(f.data(), f.size(), area), 0u);
    EXPECT_TRUE(trace.has("CQBEParser::parse_RegisterRequest()"));
}

}  // namespace
