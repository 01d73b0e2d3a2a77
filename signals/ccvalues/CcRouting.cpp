#include "signals/ccvalues/CcRouting.h"

namespace CtiSig {

namespace {

DVNString* routingTexts(RoutingData& d, size_t k)
{
    DVNString* texts[] = {&d.mCallingCalledNumberModification.callingNumber, &d.mCallingCalledNumberModification.calledNumber,
                          &d.mCallingCalledNumberModification.callingName, &d.mCallingCalledNumberModification.calledName,
                          &d.mAnnounceId, &d.mDestination, &d.mFallbackDest, &d.mReasonString};
    return k < std::size(texts) ? texts[k] : nullptr;
}

struct NotifyPattFixed {
    static constexpr auto wire()
    {
        return raw<36>(&NotifyPatt::sdlProcessId, &NotifyPatt::ssType, &NotifyPatt::ssKey, &NotifyPatt::fireInt,
                       &NotifyPatt::ssNotifyType);
    }
};

std::string NotifyPatt::* const kNotifyTexts[] = {&NotifyPatt::partition, &NotifyPatt::path, &NotifyPatt::routePatt,
                                                   &NotifyPatt::whereClause, &NotifyPatt::dNCepn, &NotifyPatt::patt};

}  // namespace

void Field<RoutingDataInfo>::put(SdlByteWriter& w, const RoutingDataInfo& v)
{
    w.put32(v.mRoutingResultCode.routingResultCode);
    w.put8(v.mRoutingDataObjPtr ? 1 : 0);
    if (!v.mRoutingDataObjPtr) return;
    RoutingData& d = *v.mRoutingDataObjPtr;
    w.put32(d.mDirective);
    w.put32(d.mResetCallHistorySpecification);
    for (size_t k = 0; DVNString* t = routingTexts(d, k); ++k) Field<DVNString>::put(w, *t);
}

bool Field<RoutingDataInfo>::get(SdlByteReader& r, RoutingDataInfo& v)
{
    uint8_t present;
    if (!r.get32(v.mRoutingResultCode.routingResultCode) || !r.get8(present)) return false;
    if (present == 0) return true;
    if (!v.mRoutingDataObjPtr) v.mRoutingDataObjPtr = std::make_unique<RoutingData>();
    RoutingData& d = *v.mRoutingDataObjPtr;
    uint32_t directive, reset;
    if (!r.get32(directive) || !r.get32(reset)) return false;
    d.mDirective = static_cast<ExternalCallControlDirective>(directive);
    d.mResetCallHistorySpecification = static_cast<ResetCallHistorySpecification>(reset);
    for (size_t k = 0; DVNString* t = routingTexts(d, k); ++k)
        if (!Field<DVNString>::get(r, *t)) return false;
    return true;
}

void Field<NotifyPatt>::put(SdlByteWriter& w, const NotifyPatt& v)
{
    NotifyPattFixed::wire().put(w, v);
    for (auto m : kNotifyTexts) putCounted(w, (v.*m).data(), (v.*m).size());
}

bool Field<NotifyPatt>::get(SdlByteReader& r, NotifyPatt& v)
{
    if (!NotifyPattFixed::wire().get(r, v)) return false;
    for (auto m : kNotifyTexts) {
        std::string bytes;
        if (!getCounted(r, bytes)) return false;
        if (!bytes.empty()) (v.*m) = bytes.c_str();
    }
    return true;
}

}  // namespace CtiSig
