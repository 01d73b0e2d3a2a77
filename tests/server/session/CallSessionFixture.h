#pragma once
// A ready session that owns one line, as the manager's open answer makes
// it, and reads of the frames it writes to its client.

#include <string>

#include "signals/SignalsZQStationLine.h"
#include "tests/server/SessionFixture.h"

namespace session_test {

class CallSession : public SessionTest {
protected:
    static constexpr uint32_t kOwnLine = 9;
    static constexpr uint32_t kOtherLine = 11;

    void SetUp() override
    {
        SessionTest::SetUp();
        openProvider();
        ownLine = CCtiApiLineHandle(session()->providerId(), kOwnLine);
        CtiLineOpenLineResMsg open;
        open.mLineHandle = ownLine;
        probe("CTIDeviceLineMgr").output(CtiLineOpenLineRes(open), sessionPid, kNormalPriority);
        rt.drain();
        clearAll();
    }
    void clearAll()
    {
        probe("CTIDeviceLineMgr").received.clear();
        socket().received.clear();
        alarms->raised.clear();
    }
    // What reached the manager, by signal name.
    std::vector<const SdlSignal*> atManager(const char* name) { return probe("CTIDeviceLineMgr").named(name); }
    // The one frame written with the PDU; a frame of zeros when there is not exactly one.
    Written onlyFrame(uint32_t pdu)
    {
        const std::vector<Written> w = writtenWithPdu(pdu);
        return w.size() == 1 ? w[0] : Written{};
    }
    // A text item the frame's (offset, size) pair at slot points to.
    static std::string textAt(const Written& w, size_t slot)
    {
        const uint32_t offset = w.word(slot), size = w.word(slot + 4);
        if (size == 0 || offset >= w.bytes.size() || offset + size > w.bytes.size()) return "<none>";
        return std::string(reinterpret_cast<const char*>(&w.bytes[offset]), strnlen(reinterpret_cast<const char*>(&w.bytes[offset]), size));
    }
    static std::string failureText(const Written& w) { return textAt(w, 40); }
    void setClientVersion(uint32_t version) { session()->qbeInterface().adaptToClientProtocolVersion(version); }

    CCtiApiLineHandle ownLine;
};

}  // namespace session_test
