// Link administration: return codes and texts, provisioning, the acceptor
// rule, status registrations by pattern, service states and instances, and
// the handler's check of a signal message's size.

#include <gtest/gtest.h>

#include <ace/INET_Addr.h>

#include <memory>

#include "Sdl/link/SdlLink.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetSignals.h"
#include "sim/SimSignals.h"
#include "support/runtime/SdlTestRuntime.h"
#include "support/link/LinkTestPeer.h"

namespace {
// Drives one link control directly through its calls and reads the results from return codes, the
// runtime's log and the router's queue. SetUp creates the control on the loopback address and
// TearDown waits until its instance is gone, so tests share no link or registration. Provisioning
// comes first, then the acceptor, then starting a link; a started link has a handler, to which the
// last two tests pass connection and data signals by hand. Signals for processes stay in the
// router's queue until a test drains or counts them.
class LinkAdmin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ACE_INET_Addr a;
        // The 1 has ACE store the port in network byte order, and AF_INET keeps the address IPv4.
        a.set(static_cast<u_short>(2555), "127.0.0.1", 1, AF_INET);
        lc = SdlLinkControl::create(SdlProcessId(), pid, a);
        ASSERT_NE(lc, nullptr);
        // Empties the router's queue of what creation left there, so that a test starts from its
        // own signals.
        rt.drain();
    }
    void TearDown() override
    {
        lc->shutdown();
        // Its thread answers what was queued, then asks the router to delete it.
        EXPECT_TRUE(eventually([&] {
            rt.drain();
            return SdlLinkControl::myType()->numOfCurrentInstances == 0;
        }));
        rt.drain();
    }
    // Link status notices queued for the process.
    int notices(const SdlSignalType& type, const SdlProcessId& to)
    {
        // Counting consumes: every signal taken is deleted, matching or not, so a second call sees
        // only what was queued since. The loop stops after 1000 signals, so a queue that keeps
        // refilling cannot hang the test.
        int n = 0;
        SdlQueueSizes sizes;
        for (int i = 0; i < 1000 && rt.queued() > 0; ++i) {
            std::unique_ptr<SdlSignal> s(rt.router.queue().getSignalFromAQueue(sizes));
            if (s && s->mSignalId == type.id && s->mDestinationPid == to) ++n;
        }
        return n;
    }
    TestRuntime rt;
    SdlLinkControl* lc = nullptr;
    SdlProcessId pid;
};
}  // namespace

TEST_F(LinkAdmin, ReturnCodesAndStateTexts)
{
    // The table covers 0 down to -10 and one code beyond each end, 1 and -11, which must both give
    // the fallback text.
    const struct {
        int code;
        const char* text;
    } codes[] = {{0, "Ok"},
                 {-1, "LocalLinkId"},
                 {-2, "ZeroLinkId"},
                 {-3, "DuplicateLinkId"},
                 {-4, "DuplicateNodeAddress"},
                 {-5, "EntryNotFound"},
                 {-6, "InvalidNodeAddress"},
                 {-7, "CouldNotStart"},
                 {-8, "SendFailed"},
                 {-9, "AlreadyActive"},
                 {-10, "LinkControlNotActive"},
                 {1, "SdlLinkControl::returnCodeToString - Unknown return Code"},
                 {-11, "SdlLinkControl::returnCodeToString - Unknown return Code"}};
    for (const auto& c : codes) EXPECT_STREQ(SdlLinkControl::returnCodeToString(c.code), c.text);
    EXPECT_STREQ(SdlLinkControl::adminStateToString(SdlLinkControl::NotProvisioned), "NotProvisioned");
    EXPECT_STREQ(SdlLinkControl::adminStateToString(static_cast<SdlLinkControl::AdminState>(3)),
                 "SdlLinkControl::adminStateToString - Unknown admin state");
    EXPECT_STREQ(SdlLinkControl::serviceStateToString(SdlLinkControl::ServiceStateUnknown), "ServiceStateUnknown");
    EXPECT_STREQ(SdlLinkControl::serviceStateToString(static_cast<SdlLinkControl::ServiceState>(3)),
                 "SdlLinkControl::serviceStateToString - Unknown service state");
}

TEST_F(LinkAdmin, ProvisioningCodesAndUpperCaseAddress)
{
    // Node 1 with application 200 is the local address, the one the test's own process ids carry.
    // A zero in either half is refused as well.
    EXPECT_EQ(lc->add(1, 200, "h", 1), SdlLinkControl::LocalLinkId);
    EXPECT_EQ(lc->add(0, 100, "h", 1), SdlLinkControl::ZeroLinkId);
    EXPECT_EQ(lc->add(2, 0, "h", 1), SdlLinkControl::ZeroLinkId);
    EXPECT_EQ(lc->add(2, 100, "node-two.example", 4000), SdlLinkControl::Ok);
    // A duplicate is judged by node and application alone: another host name does not make it a
    // new link, and the first entry keeps its name.
    EXPECT_EQ(lc->add(2, 100, "other", 4000), SdlLinkControl::DuplicateLinkId);
    EXPECT_EQ(rt.log.count("LinkAdmin - add - Duplicate Links. NodeId: 2, AppId: 100"), 1);
    // Ten bytes would hold "NODE-TWO." and its terminator, yet the text expected is only the part
    // before the dot. The whole upper-cased name is checked through getAllLinks below.
    char host[10];
    lc->getRemoteHostname(2, 100, host, sizeof host);
    EXPECT_STREQ(host, "NODE-TWO");
    EXPECT_EQ(lc->getLinkAdminState(2, 100), SdlLinkControl::Disabled);
    EXPECT_EQ(lc->getLinkAdminState(3, 100), SdlLinkControl::NotProvisioned);
    EXPECT_EQ(lc->getLinkServiceState(3, 100, 0), SdlLinkControl::ServiceStateUnknown);
    EXPECT_EQ(lc->remove(3, 100), SdlLinkControl::NotFound);
    EXPECT_EQ(lc->stopLink(3, 100), SdlLinkControl::NotFound);

    // Before the acceptor nothing starts.
    EXPECT_EQ(lc->startLink(2, 100), SdlLinkControl::LinkControlNotActive);
    EXPECT_FALSE(lc->startAllLinks());
    // The refused start must leave no trace: the link is still Disabled, not Enabled and waiting
    // for an acceptor.
    EXPECT_EQ(lc->getLinkAdminState(2, 100), SdlLinkControl::Disabled);
    ASSERT_TRUE(lc->startAcceptor());
    EXPECT_FALSE(lc->startAcceptor());
    EXPECT_EQ(lc->startLink(3, 100), SdlLinkControl::NotFound);
    EXPECT_EQ(lc->startLink(2, 100), SdlLinkControl::Ok);
    EXPECT_EQ(lc->stopLink(2, 100), SdlLinkControl::Ok);
    // Stopping does not undo the enabling: the admin state stays Enabled while the service state
    // is OutOfService.
    EXPECT_EQ(lc->getLinkAdminState(2, 100), SdlLinkControl::Enabled);
    std::list<SdlLinkControl::SdlLinkElement> links;
    lc->getAllLinks(links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front().nodename, "NODE-TWO.EXAMPLE");
    EXPECT_EQ(links.front().port, 4000);
    EXPECT_EQ(links.front().linkServiceState, SdlLinkControl::OutOfService);
    EXPECT_EQ(lc->remove(2, 100), SdlLinkControl::Ok);
    EXPECT_EQ(lc->getLinkAdminState(2, 100), SdlLinkControl::NotProvisioned);
}

TEST_F(LinkAdmin, PatternRegistrationsOutliveLinksAndCountTwice)
{
    const SdlProcessId watcher(1, 200, 90, 1);
    // NotFound here says only that no link matches yet; the registration is kept all the same. The
    // 0 stands for any application, so 2/0 takes in link 2/100 when it is added below.
    EXPECT_EQ(lc->registerLinkStatus(watcher, SdlLinkId{2, 0}), SdlLinkControl::NotFound);
    EXPECT_EQ(lc->unregisterLinkStatus(watcher, SdlLinkId{3, 0}), SdlLinkControl::NotFound);
    ASSERT_EQ(lc->add(2, 100, "127.0.0.2", 4000), 0);
    ASSERT_EQ(lc->add(3, 100, "127.0.0.3", 4000), 0);
    SdlLink* two = lc->getValidSdlLink(2, 100);
    SdlLink* three = lc->getValidSdlLink(3, 100);
    EXPECT_EQ(two->registrations(watcher), 1);   // the pattern applies to links added later
    EXPECT_EQ(three->registrations(watcher), 0);
    EXPECT_EQ(notices(SdlLinkOOS::myType, watcher), 0);   // never started: no notice

    // The exact registration is counted beside the pattern's, giving 2, and taking it back removes
    // just that one, leaving 1.
    EXPECT_EQ(lc->registerLinkStatus(watcher, SdlLinkId{2, 100}), 0);
    EXPECT_EQ(two->registrations(watcher), 2);
    EXPECT_EQ(lc->unregisterLinkStatus(watcher, SdlLinkId{2, 100}), 0);
    EXPECT_EQ(two->registrations(watcher), 1);

    // A started link that is not in service tells a new subscriber so at once.
    ASSERT_TRUE(lc->startAcceptor());
    ASSERT_EQ(lc->startLink(3, 100), 0);
    const SdlProcessId other(1, 200, 91, 1);
    // Node 0 matches both links, but only 3/100 was started, so one notice is expected and not
    // two.
    EXPECT_EQ(lc->registerLinkStatus(other, SdlLinkId{0, 100}), 0);
    EXPECT_EQ(notices(SdlLinkOOS::myType, other), 1);

    lc->processStopped(SdlProcessId(1, 200, 92, 1));   // never registered: nothing changes
    EXPECT_EQ(two->registrations(watcher), 1);
    // A stopped process loses its patterns too, not just its count on existing links, which is why
    // unregistering 2/0 afterwards finds nothing.
    lc->processStopped(watcher);
    EXPECT_EQ(two->registrations(watcher), 0);
    EXPECT_EQ(lc->unregisterLinkStatus(watcher, SdlLinkId{2, 0}), SdlLinkControl::NotFound);
}

TEST_F(LinkAdmin, InstancesCountFromOneAndWrapPastZero)
{
    const SdlProcessId watcher(1, 200, 90, 1);
    ASSERT_EQ(lc->add(2, 100, "127.0.0.2", 4000), 0);
    lc->registerLinkStatus(watcher, SdlLinkId{2, 100});
    SdlLink* link = lc->getValidSdlLink(2, 100);
    EXPECT_EQ(link->instance(), 0u);
    link->sendLinkISV();
    EXPECT_EQ(link->instance(), 1u);
    link->sendLinkISV();
    EXPECT_EQ(link->instance(), 2u);
    // One more than 0xFFFFFFFF is 0 in 32 bits. A new link already shows 0 before its first
    // notice, so the count skips it and goes on at 1.
    link->setInstance(0xFFFFFFFFu);
    link->sendLinkISV();
    EXPECT_EQ(link->instance(), 1u);
    EXPECT_EQ(notices(SdlLinkISV::myType, watcher), 3);
    // Not in service whatever the instance.
    EXPECT_EQ(lc->getLinkServiceState(2, 100, 0), SdlLinkControl::OutOfService);
}

TEST_F(LinkAdmin, SignalMessageSizesThatDoNotFitCloseTheConnection)
{
    ASSERT_EQ(lc->add(2, 100, "127.0.0.2", 4000), 0);
    ASSERT_TRUE(lc->startAcceptor());
    ASSERT_EQ(lc->startLink(2, 100), 0);
    SdlLinkHandler* handler = lc->getValidSdlLink(2, 100)->handler();
    ASSERT_NE(handler, nullptr);
    // Totals below the header's 8 bytes, above 8 + 49,999, and those that
    // overflow a signed size once the header is taken off.
    const uint32_t totals[] = {0x80000000u, 0, 7, 50008, 0x80000007u, 0xFFFFFFFFu};
    // Runs across the whole table, so each total must add exactly one log line: 1 after the first,
    // 6 after the last.
    int closes = 0;
    // Worked in 32 bits: 7 - 8 is -1, and 50008 - 8 is 50000, one above the limit. 0x80000000 is
    // the lowest signed value, and taking 8 off wraps it to 2147483640; 0x80000007 wraps to
    // 2147483647. A check made only for a negative result would miss those two.
    for (uint32_t total : totals) {
        SdlRecursiveMutexGuard g(lc->processMutex());
        SdlConnectionInd ind;
        ind.peerIPAddress = "127.0.0.2";
        ind.mSenderPid = SdlProcessId(1, 200, 95, 1);
        // Accepting again for each total also shows that the previous close left the link ready
        // for a new connection.
        ASSERT_TRUE(handler->acceptConnectionAttempt(ind)) << total;
        SdlDataInd data;
        const std::string head = linktest::le32(total) + linktest::le32(3);
        // Only the 8 header bytes are handed over, so the link must close on the size alone,
        // without waiting for a body.
        data.sdlDataBuffer.modifyDataBlock(8, head.data());
        handler->process(data);
        EXPECT_EQ(handler->linkState(), SdlLink::Connecting) << total;   // closed, waiting again
        EXPECT_EQ(rt.log.count("SdlDataSize > bufferSize. Link Going Down"), ++closes) << total;
        rt.drain();
    }
}

// One read with two whole signal messages, then a header whose size is below
// its own 8 bytes, then a whole message: the two go on to the router in
// order, the link closes at the bad header, and nothing after it goes on,
// not even a whole message that starts inside the bad header's 8 bytes.
TEST_F(LinkAdmin, WholeMessagesBeforeABadHeaderInOneReadGoOnAndNothingAfterIt)
{
    simAllowTestFamily();
    ASSERT_EQ(lc->add(2, 100, "127.0.0.2", 4000), 0);
    ASSERT_TRUE(lc->startAcceptor());
    ASSERT_EQ(lc->startLink(2, 100), 0);
    SdlLinkHandler* handler = lc->getValidSdlLink(2, 100)->handler();
    ASSERT_NE(handler, nullptr);
    const SdlProcessId to(1, 200, 90, 1);
    const auto echo = [&](uint32_t seq) {
        SimEchoData d;
        d.seq = seq;
        // The sender lies on the peer's side, node 2 and application 100, and the destination is a
        // local process, as for a signal that came over this link.
        d.mSenderPid = SdlProcessId(2, 100, "SimEcho", 0, 1);
        d.mDestinationPid = to;
        char body[4096];
        const int n = SdlLinkHandler::toByteStream(&d, body, sizeof body);
        // EXPECT does not leave the lambda, so the string below guards n itself: a negative n cast
        // to size_t would ask for an enormous body.
        EXPECT_GT(n, 0);
        return linktest::le32(static_cast<uint32_t>(8 + n)) + linktest::le32(3) +
               std::string(body, static_cast<size_t>(n > 0 ? n : 0));
    };
    // In the second case the bad part is 4 bytes long, so the header read is 4 followed by the
    // total of echo(3), and that message begins halfway through the header. Skipping just the 4
    // bytes claimed would land exactly on it and hand on 3.
    const struct {
        const char* name;
        std::string bad;   // the bad header's bytes before the last message
    } cases[] = {
        {"a signal message's header of 4 bytes", linktest::le32(4) + linktest::le32(3)},
        {"a size of 4, the next message's size as its type", linktest::le32(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string read = echo(1) + echo(2) + c.bad + echo(3);
        {
            SdlRecursiveMutexGuard g(lc->processMutex());
            SdlConnectionInd ind;
            ind.peerIPAddress = "127.0.0.2";
            ind.mSenderPid = SdlProcessId(1, 200, 95, 1);
            ASSERT_TRUE(handler->acceptConnectionAttempt(ind));
            SdlDataInd data;
            data.sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(read.size()), read.data());
            handler->process(data);
            EXPECT_EQ(handler->linkState(), SdlLink::Connecting);   // closed, waiting again
        }
        std::vector<uint32_t> handed;
        SdlQueueSizes sizes;
        for (int i = 0; i < 1000 && rt.queued() > 0; ++i) {
            std::unique_ptr<SdlSignal> s(rt.router.queue().getSignalFromAQueue(sizes));
            // Other signals may share the queue, so the id is compared first; the cast to
            // SimEchoData relies on that match.
            if (s && s->mSignalId == SimEchoData::myType.id && s->mDestinationPid == to)
                handed.push_back(static_cast<SimEchoData&>(*s).seq);
        }
        EXPECT_EQ(handed, (std::vector<uint32_t>{1, 2}));
    }
}
