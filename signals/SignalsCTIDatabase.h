#pragma once
// The database signal set: requests to the two database workers and their
// answers, the caches' notices and the change notices.

#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsDbWorker.h"

// A change notice registered before its class exists: creation by its name
// gives an empty signal of that name, with the notice's trace bit.
class CtiDbPendingNoticeType : public SdlSignalType {
public:
    CtiDbPendingNoticeType(const char* name, uint32_t flag) : SdlSignalType(name, kStandardSignal), mFlag(flag) {}
    SdlSignal* create() const override;
    uint32_t flag() const { return mFlag; }

private:
    uint32_t mFlag;
};

class CtiDbPendingNotice : public SdlSignal {
public:
    explicit CtiDbPendingNotice(const CtiDbPendingNoticeType& type) : SdlSignal(type), mFlag(type.flag()) {}
    SdlSignal* createCopy() const override { return new CtiDbPendingNotice(*this); }
    uint32_t traceFlag() const override { return mFlag; }

private:
    uint32_t mFlag;
};

// The set registers before main; a program that must rebuild every signal
// of it by name calls this so the unit is linked in.
void SignalsCTIDatabaseInit();
