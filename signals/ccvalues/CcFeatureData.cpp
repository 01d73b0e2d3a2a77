#include "signals/ccvalues/CcFeatureData.h"

#include <map>
#include <mutex>

namespace {
// The reserved word, the device type and the presence word of a held record.
constexpr uint32_t kGeoFixedCount = 10;
constexpr uint16_t kGeoAbsent = 0;
constexpr uint16_t kGeoPresent = 1;
}  // namespace

void GeoLocationInfo::setData(const DVNString& pkid, const DVNString& filterPkid, const std::string& value, uint32_t devType)
{
    auto fresh = std::make_shared<GeoLocationInfoBase>();
    if (mRecord) fresh->geolocReserved = mRecord->geolocReserved;
    fresh->geolocPkid = pkid;
    fresh->geolocFilterPkid = filterPkid;
    fresh->geolocValue = value;
    fresh->devType = devType;
    mRecord = std::move(fresh);
}

uint32_t GeoLocationInfo::countedSize() const
{
    if (!mRecord) return sizeof kGeoAbsent;
    return static_cast<uint32_t>(kGeoFixedCount + mRecord->geolocPkid.length() + mRecord->geolocFilterPkid.length() +
                                 mRecord->geolocValue.size());
}

namespace {

struct FeatureRegistryState {
    std::mutex lock;
    std::map<uint32_t, FeatureDataRegistry::Creator> creators;
};
FeatureRegistryState& registryState()
{
    static FeatureRegistryState state;
    return state;
}

}  // namespace

bool FeatureDataRegistry::registerCreator(uint32_t kind, Creator creator)
{
    FeatureRegistryState& s = registryState();
    std::lock_guard<std::mutex> g(s.lock);
    return s.creators.emplace(kind, std::move(creator)).second;
}

void FeatureDataRegistry::unregisterCreator(uint32_t kind)
{
    FeatureRegistryState& s = registryState();
    std::lock_guard<std::mutex> g(s.lock);
    s.creators.erase(kind);
}

std::unique_ptr<AbstractFeatureData> FeatureDataRegistry::create(uint32_t kind)
{
    FeatureRegistryState& s = registryState();
    Creator creator;
    {
        std::lock_guard<std::mutex> g(s.lock);
        auto it = s.creators.find(kind);
        if (it == s.creators.end()) return nullptr;
        creator = it->second;
    }
    return std::unique_ptr<AbstractFeatureData>(creator());
}

DVNFeatureData& DVNFeatureData::operator=(const DVNFeatureData& o)
{
    if (this == &o) return *this;
    mDvnFeatureDataType = o.mDvnFeatureDataType;
    opId = o.opId;
    ssType = o.ssType;
    ssKey = o.ssKey;
    qsigResultExpected = o.qsigResultExpected;
    qsigInvokeId = o.qsigInvokeId;
    byPassDaCheck = o.byPassDaCheck;
    isTransit = o.isTransit;
    fac = o.fac;
    mFeatureDataPtr.reset(o.mFeatureDataPtr ? o.mFeatureDataPtr->clone() : nullptr);
    return *this;
}

uint32_t DVNFeatureData::writtenSize() const
{
    SdlByteWriter w;
    CtiSig::Field<DVNFeatureData>::put(w, *this);
    return static_cast<uint32_t>(w.size());
}

uint32_t DVNFeatureData::countedSize() const
{
    // The fixed numbers and the presence byte; with an object, its kind too.
    constexpr uint32_t kFixedCount = 23;
    constexpr uint32_t kKindWord = 4;
    uint32_t n = kFixedCount + static_cast<uint32_t>(fac.size() * decltype(Q931Fac::wire())::kSize);
    if (mFeatureDataPtr) n += kKindWord + mFeatureDataPtr->dataSize();
    return n;
}

namespace CtiSig {

void Field<GeoLocationInfo>::put(SdlByteWriter& w, const GeoLocationInfo& v)
{
    const GeoLocationInfoBase* g = v.record();
    w.put16(g ? kGeoPresent : kGeoAbsent);
    if (!g) return;
    Field<DVNString>::put(w, g->geolocPkid);
    Field<DVNString>::put(w, g->geolocFilterPkid);
    const size_t n = std::min(g->geolocValue.size(), GeoLocationInfo::kMaxValue);
    w.put16(static_cast<uint16_t>(n));
    w.putBytes(g->geolocValue.data(), n);
    w.put32(g->devType);
    w.put32(g->geolocReserved);
}

bool Field<GeoLocationInfo>::get(SdlByteReader& r, GeoLocationInfo& v)
{
    uint16_t presence, n;
    if (!r.get16(presence)) return false;
    if (presence != kGeoPresent) return true;   // no record follows
    auto g = std::make_shared<GeoLocationInfoBase>();
    if (!Field<DVNString>::get(r, g->geolocPkid) || !Field<DVNString>::get(r, g->geolocFilterPkid) || !r.get16(n) ||
        n > GeoLocationInfo::kMaxValue)
        return false;
    std::string value(n, '\0');
    if (!r.getBytes(value.data(), n) || !r.get32(g->devType) || !r.get32(g->geolocReserved)) return false;
    value.resize(strnlen(value.data(), n));
    g->geolocValue = std::move(value);
    v.replace(std::move(g));
    return true;
}

void Field<DVNFeatureData>::put(SdlByteWriter& w, const DVNFeatureData& v)
{
    DVNFeatureData::numbers().put(w, v);
    const size_t n = std::min(v.fac.size(), DVNFeatureData::kMaxFacilities);
    w.put32(static_cast<uint32_t>(n));
    for (size_t k = 0; k < n; ++k) Q931Fac::wire().put(w, v.fac[k]);
    w.put8(v.mFeatureDataPtr ? 1 : 0);
    if (!v.mFeatureDataPtr) return;
    w.put32(v.mFeatureDataPtr->getFeatureDataType());
    v.mFeatureDataPtr->insert(w);
}

bool Field<DVNFeatureData>::get(SdlByteReader& r, DVNFeatureData& v)
{
    uint32_t n, kind;
    uint8_t present;
    v.fac.clear();
    v.mFeatureDataPtr.reset();
    if (!DVNFeatureData::numbers().get(r, v) || !r.get32(n) || n > DVNFeatureData::kMaxFacilities) return false;
    v.fac.resize(n);
    for (Q931Fac& f : v.fac)
        if (!Q931Fac::wire().get(r, f)) return false;
    if (!r.get8(present)) return false;
    if (present == 0) return true;
    if (!r.get32(kind)) return false;
    v.mFeatureDataPtr = FeatureDataRegistry::create(kind);
    if (v.mFeatureDataPtr) return v.mFeatureDataPtr->extract(r);
    // Without a creator the object's bytes cannot be told from the fields
    // behind it: kept without the object only when nothing follows.
    return r.remaining() == 0;
}

}  // namespace CtiSig
