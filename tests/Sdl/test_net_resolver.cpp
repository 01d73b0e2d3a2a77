// The resolver service: host names through the platform, DNS record queries
// against a loopback responder (the machine's resolver settings untouched).

#include <gtest/gtest.h>
#include <netdb.h>

#include "Sdl/net/dns/SdlDnsQuery.h"
#include "Sdl/net/dns/SdlResolverService.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "tests/Sdl/NetTestOwner.h"
#include "support/net/DnsResponder.h"
#include "support/InstalledRuntime.h"

namespace {
using R = DnsResponder;

DnsResponder::Answer script(const std::string& name, uint16_t type)
{
    DnsResponder::Answer a;
    if (name == "_sip._tcp.example.test") {
        a.records = {R::srv(20, 5, 5060, "b.example.test"), R::srv(10, 7, 5061, "a.example.test")};
    } else if (name == "many.example.test") {
        for (int i = 0; i < 300; ++i) a.records.push_back(R::srv(static_cast<uint16_t>(i), 0, 1, "t.example.test"));
    } else if (name == "empty.example.test") {
        a.rcode = 0;
    } else {
        a.rcode = 3;
    }
    return a;
}

class Resolver : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.setNameServer(dns.address());
        ASSERT_TRUE(resolver.init(2));
        plexor::test::useService(&SdlRuntimeServices::resolverService, &resolver);
        owner = new NetOwner();
        owner->startProcess();
        rt.drain();
    }
    void TearDown() override
    {
        plexor::test::useService(&SdlRuntimeServices::resolverService, nullptr);
        owner->stopProcess();
        rt.drain();
    }
    SdlDnsSrvRecordRsp* query(const char* target, int type, unsigned corr)
    {
        SdlDnsSrvRecordReq q;
        q.target = target;
        q.reqType = type;
        q.appCorr = corr;
        q.dnsCount = 4;
        owner->output(q, SdlResolverServicePID());
        SdlDnsSrvRecordRsp* r = awaitSignal<SdlDnsSrvRecordRsp>(rt, *owner, 10000);
        if (r) lists.push_back(r->answerSet);
        return r;
    }
    ~Resolver() override
    {
        for (dns_rr_list_* l : lists) free_rr_list(l);
    }

    TestRuntime& rt = netTestRuntime();
    NetLogMark mark{rt};
    DnsResponder dns{script};
    SdlResolverService resolver;
    NetOwner* owner = nullptr;
    std::vector<dns_rr_list_*> lists;
};
}  // namespace

TEST_F(Resolver, SrvAnswersKeepTheirOrder)
{
    SdlDnsSrvRecordRsp* r = query("_sip._tcp.example.test", 33, 7);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->retCode, 0);
    EXPECT_EQ(r->appCorr, 7u);
    EXPECT_EQ(r->dnsCount, 5);
    EXPECT_EQ(r->mPriority, kHighPriority);
    ASSERT_TRUE(r->answerSet);
    ASSERT_EQ(r->answerSet->rr_count, 2);
    EXPECT_EQ(r->answerSet->next_to_use, -1);
    const dns_srv_rr_& first = r->answerSet->rr_array[0].u.srv;
    const dns_srv_rr_& second = r->answerSet->rr_array[1].u.srv;
    EXPECT_EQ(first.priority, 20);
    EXPECT_EQ(first.port_num, 5060);
    EXPECT_STREQ(first.name, "b.example.test");
    EXPECT_EQ(first.running_sum, 0u);
    EXPECT_EQ(second.priority, 10);
    EXPECT_EQ(second.weight, 7);
    EXPECT_STREQ(second.name, "a.example.test");
}

TEST_F(Resolver, NameErrorsAndEmptyAnswersGiveNoList)
{
    for (const char* name : {"nothing.example.test", "empty.example.test"}) {
        SdlDnsSrvRecordRsp* r = query(name, 33, 1);
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->retCode, -1) << name;
        EXPECT_EQ(r->answerSet, nullptr) << name;
    }
}

TEST_F(Resolver, AtMost255RecordsAreKept)
{
    SdlDnsSrvRecordRsp* r = query("many.example.test", 33, 2);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->answerSet);
    EXPECT_EQ(r->answerSet->rr_count, 255);
    EXPECT_EQ(r->answerSet->rr_array[254].u.srv.priority, 254);
}

TEST_F(Resolver, HostNamesThroughThePlatform)
{
    SdlGetHostByNameReq q;
    q.hostname = "localhost";
    q.appCorr = 3;
    q.portNum = 99;
    owner->output(q, SdlResolverServicePID());
    SdlGetHostByNameRsp* r = awaitSignal<SdlGetHostByNameRsp>(rt, *owner);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->hostaddrs.empty());
    EXPECT_EQ(r->hostaddrs.front().str(), "127.0.0.1");
    EXPECT_EQ(r->portNum, 99u);
    EXPECT_EQ(r->appCorr, 3u);

    SdlGetHostByNameReq none;
    none.appCorr = 4;
    none.isTcp = true;
    none.contextId = 12;
    owner->output(none, SdlResolverServicePID());
    SdlGetHostByNameErr* e = awaitSignal<SdlGetHostByNameErr>(rt, *owner);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->appCorr, 4u);
    EXPECT_TRUE(e->isTcp);
    EXPECT_EQ(e->contextId, 12u);
}

TEST(DnsAnswer, MalformedAnswersAreReadOnlyAsFarAsTheyHold)
{
    struct __res_state state{};
    std::string question = R::name("x.test") + R::u16(33) + R::u16(1);
    auto answer = [&](int an, const std::string& records) {
        return R::u16(1) + R::u16(0x8180) + R::u16(1) + R::u16(static_cast<uint16_t>(an)) + R::u16(0) + R::u16(0) +
               question + records;
    };
    // The second record runs past the answer: only the first is kept.
    std::string good = R::srv(1, 2, 3, "a.test");
    std::string cut = R::srv(4, 5, 6, "b.test").substr(0, 14);
    std::string m = answer(2, good + cut);
    dns_rr_list_* l = sdlDnsParseAnswer(state, reinterpret_cast<const unsigned char*>(m.data()), static_cast<int>(m.size()));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->rr_count, 1);
    free_rr_list(l);
    // A question that runs past the end is a form error.
    std::string bad = (R::u16(1) + R::u16(0x8180) + R::u16(1) + R::u16(1) + R::u16(0) + R::u16(0) + question).substr(0, 16);
    EXPECT_EQ(sdlDnsParseAnswer(state, reinterpret_cast<const unsigned char*>(bad.data()), static_cast<int>(bad.size())), nullptr);
    // Response code 3 is "host not found".
    std::string nx = R::u16(1) + R::u16(0x8183) + R::u16(1) + R::u16(0) + R::u16(0) + R::u16(0) + question;
    EXPECT_EQ(sdlDnsParseAnswer(state, reinterpret_cast<const unsigned char*>(nx.data()), static_cast<int>(nx.size())), nullptr);
    EXPECT_EQ(state.res_h_errno, HOST_NOT_FOUND);
}
