// The one table engine of the objects: a row of its own wins over a
// kAnyState row, a kAnyState row fills the other states of its operation,
// and a pair without a row (or out of range) runs the table's refusal, or
// finds no handler on a device object's table, whose object runs its own
// fallback.

#include <gtest/gtest.h>

#include "server/devices/ObjectStateTable.h"

namespace {

struct EngineCall {};

struct EngineObject {
    void own(EngineCall&) {}
    void any(EngineCall&) {}
    void other(EngineCall&) {}
    void refused(EngineCall&) {}
    void ownDevice(DeviceObjectCall&) {}
    void anyDevice(DeviceObjectCall&) {}
};

constexpr uint32_t kOps = 3, kStates = 4;
typedef StateTable<EngineObject, EngineCall, kOps, kStates> EngineTable;
typedef ObjectStateTable<EngineObject, kOps, kStates> DeviceEngineTable;

TEST(ObjectTableEngine, OwnRowsWinAnyStateFillsTheRestAndAPairWithoutARowIsRefused)
{
    typedef EngineObject O;
    const EngineTable table({{0, 2, &O::own}, {0, EngineTable::kAnyState, &O::any}, {1, 3, &O::other}},
                            &O::refused);
    const struct {
        uint32_t op, state;
        EngineTable::Handler expected;
        bool handled;
    } cases[] = {
        {0, 2, &O::own, true},       {0, 0, &O::any, true},        {0, 3, &O::any, true},
        {1, 3, &O::other, true},     {1, 0, &O::refused, false},   {2, 1, &O::refused, false},
        {kOps, 0, &O::refused, false}, {0, kStates, &O::refused, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " state " << c.state);
        EXPECT_EQ(table.find(c.op, c.state), c.expected);
        EXPECT_EQ(table.handles(c.op, c.state), c.handled);
    }
}

TEST(ObjectTableEngine, ADeviceObjectsTableFindsNoHandlerWhereThereIsNoRow)
{
    typedef EngineObject O;
    const DeviceEngineTable table({{1, 1, &O::ownDevice}, {1, DeviceEngineTable::kAnyState, &O::anyDevice}});
    const struct {
        uint32_t op, state;
        DeviceEngineTable::Handler expected;
    } cases[] = {
        {1, 1, &O::ownDevice}, {1, 0, &O::anyDevice}, {1, 3, &O::anyDevice},
        {0, 1, nullptr},       {kOps, 1, nullptr},    {1, kStates, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " state " << c.state);
        EXPECT_EQ(table.find(c.op, c.state), c.expected);
    }
}

}  // namespace
