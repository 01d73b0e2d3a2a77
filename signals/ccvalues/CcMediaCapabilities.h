#pragma once
// What a media endpoint can do for modem and fax relay: the modem relay
// record (version, call discrimination, modulations, transport channels),
// the fax relay record, and the bundle of both with the state-signalling
// events and the dynamic payload types. Carried and compared as masks.

#include <cstdint>

// The transport-channel values: six u16, 0 meaning not signalled.
struct V150LC_Complete_SPRT_Payload_Caps {
    uint16_t chan0MaxPayload = 0;
    uint16_t chan1MaxPayload = 0;
    uint16_t chan2MaxPayload = 0;
    uint16_t chan3MaxPayload = 0;
    uint16_t chan1MaxWindow = 0;
    uint16_t chan2MaxWindow = 0;
};

// The negotiable subset.
struct V150LC_SPRT_Payload {
    uint16_t chan0MaxPayload = 0;
    uint16_t chan2MaxPayload = 0;
    uint16_t chan3MaxPayload = 0;
    uint16_t chan2MaxWindow = 0;
};

struct V150LC_ModemRelay {
    uint32_t capAndV = 0;
    uint32_t modAnd2833 = 0;
};

struct V150LC_SSE {
    uint32_t standard = 0;
    uint32_t vendor = 0;
};

struct V150LC_Dynamic_Payload {
    uint8_t nse = 0, rfc2833 = 0, sse = 0, v150sprt = 0, noaudio = 0;
    uint8_t FutureUse1 = 0, FutureUse2 = 0, FutureUse3 = 0;
};

struct V150MediaCapabilities {
    bool isPresent = false;
    V150LC_ModemRelay modemRelayCaps;
    V150LC_Complete_SPRT_Payload_Caps sprtCaps;
    bool isMRPD = false;

    void setDefaults();
    bool isThisModemRelayVersionSupported(unsigned& word) const;
    void setToLowestVersion(V150MediaCapabilities* other);
    bool areTheseModemRelayAttributesSet(unsigned& wanted) const;
    void getModemRelayCdscSettings(unsigned& word) const;
    void setModemRelayCdscSettings(unsigned& word);
    void setModemRelayDeclarativeParams(const unsigned& word);
    void negotiateCdscModes(V150MediaCapabilities* other);
    void getModemRelayModAnd2833Settings(unsigned& word) const { word = modemRelayCaps.modAnd2833; }
    void setModemRelayModAnd2833Settings(unsigned& word) { modemRelayCaps.modAnd2833 = word; }
    void negotiateModemRelayModAnd2833Settings(V150MediaCapabilities* other);
    bool areTheseModemRelayModAndToneEventsSet(unsigned& wanted) const;
    void setModemRelayCaps(V150LC_ModemRelay& caps) { modemRelayCaps = caps; }

    void setSprtPayloadDefaults();
    void removeZeroSprtCaps();
    void resetSprtPayloads() { sprtCaps = {}; }
    void setSprtCaps(V150LC_Complete_SPRT_Payload_Caps& caps) { sprtCaps = caps; }
    void getSprtCaps(V150LC_SPRT_Payload& out) const;
    bool nonZeroSprtValuesPresent() const;
    bool nonDefaultSprtValuesPresent() const;
    bool checkSprtCapsAgainstRanges() const;
    bool areSprtCapsEqual(const V150LC_Complete_SPRT_Payload_Caps& other) const;
    void negotiateSprtPayloadCaps(V150LC_Complete_SPRT_Payload_Caps& other);
    void setLowestNormalizedSprtCaps(V150LC_SPRT_Payload& in);
};

struct T38MediaCapabilities {
    bool isPresent = false;
    uint32_t maxBitRate = 0;
    uint16_t t38FaxProtocol = 0;
    uint8_t t38FaxProtocolBody = 0;
    uint8_t fill1 = 0;
    uint8_t t38FaxProfile = 0;
    bool fillBitRemoval = false;
    bool transcodingJBIG = false;
    bool transcodingMMR = false;
    uint16_t version = 0;
    uint16_t t38FaxRateManagement = 0;
    uint8_t t38FaxRateManagementBody = 0;
    uint8_t fill2[3] = {};
    uint8_t t38FaxUdpOptions = 0;
    int32_t t38FaxMaxBuffer = 0;
    int32_t t38FaxMaxDatagram = 0;
    uint32_t t38FaxUdpEC = 0;

    void setV0Defaults();
    void setV3Defaults();
    void setToLowestVersion(T38MediaCapabilities* other);
};

// Why a record fails the modem relay compliance check, or 1 when it passes.
enum V150ComplianceResult : int {
    kV150Compliant = 1,
    kV150WrongVersion = -2,
    kV150WrongAttributes = -3,
    kV150MissingModulations = -4,
    kV150SprtOutOfRange = -5,
    kV150MissingSse = -6,
};

struct LatentMediaCapabilities {
    V150MediaCapabilities v150Caps;
    V150LC_SSE sseCaps;
    T38MediaCapabilities t38Caps;
    V150LC_Dynamic_Payload v150_dynamicPayload;

    void setDefaults();
    void setSseCaps(V150LC_SSE& caps) { sseCaps = caps; }
    bool areTheseSseCapsSet(V150LC_SSE& wanted) const;
    void negotiateSseCaps(LatentMediaCapabilities* other);
    int validateV150CapsForMERCompliance() const;
    void prepareLatentCapsForAnswer(const LatentMediaCapabilities* offer, const LatentMediaCapabilities* source);

    static bool validateV150DynamicPayload(unsigned char type);
    bool setV150DynamicPayload_NSE(unsigned char v) { return setPayload(v150_dynamicPayload.nse, v); }
    bool setV150DynamicPayload_RFC2833(unsigned char v) { return setPayload(v150_dynamicPayload.rfc2833, v); }
    bool setV150DynamicPayload_SSE(unsigned char v) { return setPayload(v150_dynamicPayload.sse, v); }
    bool setV150DynamicPayload_v150SPRT(unsigned char v) { return setPayload(v150_dynamicPayload.v150sprt, v); }
    bool setV150DynamicPayload_NoAudio(unsigned char v) { return setPayload(v150_dynamicPayload.noaudio, v); }
    unsigned char getV150DynamicPayload_NSE() const { return v150_dynamicPayload.nse; }
    unsigned char getV150DynamicPayload_RFC2833() const { return v150_dynamicPayload.rfc2833; }
    unsigned char getV150DynamicPayload_SSE() const { return v150_dynamicPayload.sse; }
    unsigned char getV150DynamicPayload_v150SPRT() const { return v150_dynamicPayload.v150sprt; }
    unsigned char getV150DynamicPayload_NoAudio() const { return v150_dynamicPayload.noaudio; }
    V150LC_Dynamic_Payload getV150DynamicPayloads() const { return v150_dynamicPayload; }
    void copyV150DynamicPayloads(const LatentMediaCapabilities& o) { v150_dynamicPayload = o.v150_dynamicPayload; }
    void resetV150DynamicPayload() { v150_dynamicPayload = {}; }
    void setDefaultV150DynamicPayload();
    void invalidateV150DynamicPayload_NSE();
    void setDefaultValueV150DynamicPayload_NSE();

private:
    static bool setPayload(uint8_t& slot, unsigned char v);
};
