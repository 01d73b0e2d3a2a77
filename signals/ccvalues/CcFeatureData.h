#pragma once
// Geolocation, confidential access level and feature data records that
// ride inside many supplementary-services payloads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "signals/ccvalues/CcShares.h"

// ---------------------------------------------------------------- geolocation

struct GeoLocationInfoBase {
    DVNString geolocPkid;
    DVNString geolocFilterPkid;
    std::string geolocValue;
    uint32_t devType = UserDevice;
    uint32_t geolocReserved = 0;
};

// A party's geolocation, or none. Holders share one record until one of
// them changes it: a change makes that holder's own record, so it never
// reaches another holder, on any thread.
class GeoLocationInfo {
public:
    static constexpr size_t kMaxValue = 2782;

    void setData(const DVNString& pkid, const DVNString& filterPkid, const std::string& value, uint32_t devType);
    bool hasRecord() const { return mRecord != nullptr; }
    // The record, or none.
    const GeoLocationInfoBase* record() const { return mRecord.get(); }
    // The count a holding record's data size gives it.
    uint32_t countedSize() const;
    void replace(std::shared_ptr<const GeoLocationInfoBase> record) { mRecord = std::move(record); }

private:
    std::shared_ptr<const GeoLocationInfoBase> mRecord;
};

// ---------------------------------------------------------------- access level

struct ConfidentialAccessLevelInfo {
    int32_t calVal = -1;
    int32_t calMode = -1;
    bool isTerminatingDevice = false;
    bool resolvesToAnAcceptableCALValue = false;
    uint32_t devType = NoDeviceType;
    template <class S = ConfidentialAccessLevelInfo> static constexpr auto wire()
    {
        typedef S C;
        return CtiSig::raw<16>(&C::calVal, &C::calMode, &C::isTerminatingDevice, &C::resolvesToAnAcceptableCALValue,
                               &C::devType);
    }
};

struct ConfidentialAccessLevelInfoRes {
    ConfidentialAccessLevelInfo mConfidentialAccessLevelInfo;
    ConfidentialAccessLevelInfo resConfidentialAccessLevelInfo;
    template <class S = ConfidentialAccessLevelInfoRes> static constexpr auto wire()
    {
        return CtiSig::raw<32>(&S::mConfidentialAccessLevelInfo,
                               &S::resConfidentialAccessLevelInfo);
    }
};

// ---------------------------------------------------------------- feature data

enum DVN_FEATURE_DATA_TYPE : uint32_t {
    DVN_FEATURE_DATA_NONE = 0,
    DVN_Q931_FAC_IE = 1,
    DVN_SIP_FEATURE_DATA = 2,
    DVN_MOBILITY_FEATURE_DATA = 4,
    DVN_MONITORING_FEATURE_DATA = 8,
    DVN_RECORDING_FEATURE_DATA = 16,
    DVN_REFER_EXTN_FEATURE_DATA = 32,
    DVN_ADHOCCONFERENCE_FEATURE_DATA = 64,
    DVN_GENERIC_FEATURE_DATA = 128,
    DVN_BARGE_FEATURE_DATA = 256,
    DVN_CALLPICKUP_FEATURE_DATA = 1024,
    DVN_AGENTGREETING_FEATURE_DATA = 8192,
    DVN_ADHOC_IMS_CONFERENCE_FEATURE_DATA = 16384,
    DVN_NATIVECALLQUEUING_FEATURE_DATA = 32768,
    DVN_PERSISTENT_CONNECTION_FEATURE_DATA = 65536,
    DVN_PLAY_ANNOUNCEMENT_FEATURE_DATA = 131072,
    DVN_PLAY_IVR_FEATURE_DATA = 262144,
};

enum ApduInstructions : uint32_t { DoNotInhibitApduBounceBack = 0, InhibitApduBounceBack = 1 };

// One Q.931 facility information element.
struct Q931Fac {
    static constexpr uint8_t kFacilityId = 28;
    static constexpr size_t kDataCapacity = 256;
    uint8_t fid = kFacilityId;
    uint8_t l = 0;
    uint8_t pp = 0;
    uint32_t fdCount = 0;   // as received; facilityData() bounds it
    unsigned char fdData[kDataCapacity] = {};
    int16_t iapdu = 0;
    ApduInstructions apduInstructions = DoNotInhibitApduBounceBack;
    uint32_t apduFeatureCounts = 0;
    std::string facilityData() const
    {
        return std::string(reinterpret_cast<const char*>(fdData), std::min<size_t>(fdCount, kDataCapacity));
    }
    template <class S = Q931Fac> static constexpr auto wire()
    {
        return CtiSig::raw<276>(&S::fid, &S::l, &S::pp, &S::fdCount, &S::fdData,
                                &S::iapdu, &S::apduInstructions, &S::apduFeatureCounts);
    }
};

// A feature object of a registered kind.
class AbstractFeatureData {
public:
    virtual ~AbstractFeatureData() = default;
    virtual AbstractFeatureData* clone() const = 0;
    virtual uint32_t getFeatureDataType() const = 0;
    virtual uint32_t dataSize() const = 0;
    virtual bool extract(SdlByteReader& in) = 0;
    virtual void insert(SdlByteWriter& out) const = 0;
    virtual void dumpData(SdlDumpDataBuffer& buffer) const = 0;
};

// Creators of feature objects by kind; no kind has one unless a feature
// class registers it.
class FeatureDataRegistry {
public:
    using Creator = std::function<AbstractFeatureData*()>;
    static bool registerCreator(uint32_t kind, Creator creator);
    static void unregisterCreator(uint32_t kind);
    // A new object of the kind, or none.
    static std::unique_ptr<AbstractFeatureData> create(uint32_t kind);
};

class DVNFeatureData {
public:
    static constexpr size_t kMaxFacilities = 10;
    DVNFeatureData() = default;
    DVNFeatureData(const DVNFeatureData& o) { *this = o; }
    DVNFeatureData& operator=(const DVNFeatureData& o);
    virtual ~DVNFeatureData() = default;

    uint32_t mDvnFeatureDataType = DVN_FEATURE_DATA_NONE;
    uint32_t opId = 0;
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    bool qsigResultExpected = false;
    int16_t qsigInvokeId = 0;
    bool byPassDaCheck = false;
    bool isTransit = false;
    std::vector<Q931Fac> fac;
    std::unique_ptr<AbstractFeatureData> mFeatureDataPtr;

    template <class S = DVNFeatureData> static constexpr auto numbers()
    {
        typedef S D;
        return CtiSig::form(CtiSig::raw<16>(&D::mDvnFeatureDataType, &D::opId, &D::ssType, &D::ssKey),
                            CtiSig::raw<6>(&D::qsigResultExpected, &D::qsigInvokeId, &D::byPassDaCheck, &D::isTransit));
    }
    // The bytes insert writes.
    uint32_t writtenSize() const;
    // The count a holding signal's data size gives it.
    uint32_t countedSize() const;
};

namespace CtiSig {

// Presence word; with a record its two keys, value, device type and the
// reserved word. A value above its limit fails the signal.
template <>
struct Field<GeoLocationInfo> {
    static constexpr size_t kLeast = 2;
    static void put(SdlByteWriter& w, const GeoLocationInfo& v);
    static bool get(SdlByteReader& r, GeoLocationInfo& v);
};

// More than 10 facility elements, or a feature object of a kind without a
// creator with bytes after it, fail the signal.
template <>
struct Field<DVNFeatureData> {
    static constexpr size_t kLeast = 22 + 4 + 1;
    static void put(SdlByteWriter& w, const DVNFeatureData& v);
    static bool get(SdlByteReader& r, DVNFeatureData& v);
};

template <>
struct DumpValue<GeoLocationInfo> {
    template <class K>
    static void put(K& sink, const GeoLocationInfo& v)
    {
        const GeoLocationInfoBase* g = v.record();
        if (!g) return sink.text(" geolocInfo=null");
        sink.text(" geolocInfo={geolocPkid="), sink.text(g->geolocPkid.c_str());
        sink.text(", filterPkid="), sink.text(g->geolocFilterPkid.c_str());
        sink.text(", geolocVal="), sink.text(g->geolocValue.c_str());
        sink.text(", devType="), sink.i(static_cast<int32_t>(g->devType)), sink.text("}");
    }
};

template <>
struct DumpValue<ConfidentialAccessLevelInfo> {
    template <class K>
    static void put(K& sink, const ConfidentialAccessLevelInfo& v)
    {
        sink.text(" CAL={v="), sink.i(v.calVal), sink.text(", m="), sink.i(v.calMode);
        sink.text(", tDev="), sink.flag(v.isTerminatingDevice), sink.text(", res="), sink.flag(v.resolvesToAnAcceptableCALValue);
        sink.text(", devType="), sink.i(static_cast<int32_t>(v.devType)), sink.text("}");
    }
};

template <>
struct DumpValue<DVNFeatureData> {
    template <class K>
    static void put(K& sink, const DVNFeatureData& v)
    {
        sink.text(" FDataType="), sink.i(static_cast<int32_t>(v.mDvnFeatureDataType));
        sink.text(" opId="), sink.i(static_cast<int32_t>(v.opId));
        sink.text(" ssType="), sink.u(v.ssType), sink.text(" SsKey="), sink.u(v.ssKey);
        sink.text(" invokeId="), sink.i(v.qsigInvokeId);
        sink.text(" resultExp="), sink.flag(v.qsigResultExpected), sink.text(" bpda="), sink.flag(v.byPassDaCheck);
        for (const Q931Fac& f : v.fac) {
            if (f.l == 0) continue;
            sink.text(" fac.fid="), sink.i(static_cast<int8_t>(f.fid)), sink.text(" fac.l="), sink.i(static_cast<int8_t>(f.l));
        }
        if constexpr (requires { sink.buffer; })
            if (v.mFeatureDataPtr) v.mFeatureDataPtr->dumpData(sink.buffer);
    }
};

}  // namespace CtiSig
