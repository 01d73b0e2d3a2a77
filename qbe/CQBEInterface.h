#pragma once
// The codec of one client connection: the request parser, the response and
// event builder, and the facade that holds the client's protocol version.
// Both dispatch by number through tables that every message group fills
// from its message descriptions (QbeCodec.h).

#include <cstddef>
#include <cstdint>

#include "CtiInterface/CtiApiObject.h"
#include "qbe/QbeFrame.h"
#include "qbe/QbeFrameView.h"
#include "qbe/QbeFrameWriter.h"
#include "qbe/QbeRequestArea.h"

class CQBEInterface;

// What the parser and the builder both hold: the facade they belong to (none
// for a stand-alone one) and the client protocol version they work to, the
// facade's when they are made.
class CQBECodecPart {
public:
    uint32_t setClientProtocolVersion(uint32_t version)
    {
        m_clientProtocolVersion = version;
        return 0;
    }
    uint32_t clientProtocolVersion() const { return m_clientProtocolVersion; }

protected:
    explicit CQBECodecPart(CQBEInterface* owner);
    ~CQBECodecPart() = default;

    CQBEInterface* m_pQBEInterface;
    uint32_t m_clientProtocolVersion;
};

class CQBEParser : public CQBECodecPart {
public:
    explicit CQBEParser(CQBEInterface* owner = nullptr) : CQBECodecPart(owner) {}
    virtual ~CQBEParser() = default;

    // The session's version becomes the frame's (provider init and open).
    void adaptFromFrame(uint32_t frameVersion);

    // 0, 0x8CCC0050, 0x8CCC0051 or 0x8CCC0053.
    static uint32_t checkValidQbeMessage(const QbeFrameView& frame);
    // Header check, then the message's parse function; the request is left in area.
    uint32_t ParseQbeMessage(const void* frame, size_t length, QbeRequestArea& area);
};

class CQBEBuilder : public CQBECodecPart {
public:
    explicit CQBEBuilder(CQBEInterface* owner = nullptr) : CQBECodecPart(owner) {}
    virtual ~CQBEBuilder() = default;

    // Header, result of a response, then the message's build function.
    uint32_t BuildQbeMessage(CCtiInterfaceMsgBuffer* buffer, const CCtiApiObject* object);

    // API pattern usages 1 to 4 are sent as they are, any other as 0.
    static uint32_t mapCtiPatternUsageToQBE(uint32_t usage) { return usage >= 1 && usage <= 4 ? usage : 0; }
};

class CQBEInterface {
public:
    CQBEInterface();
    virtual ~CQBEInterface() = default;
    CQBEInterface(const CQBEInterface&) = delete;
    CQBEInterface& operator=(const CQBEInterface&) = delete;

    // frame holds length bytes as received (prefix included).
    uint32_t Parse(const void* frame, size_t length, QbeRequestArea& area);
    uint32_t Build(CCtiInterfaceMsgBuffer* buffer, const CCtiApiObject* object);
    // Makes a whole frame built for another line of the same event object's
    // class this object's line, at this client's version: false when the
    // message names no line or the frame is not one of it.
    bool RelabelLine(unsigned char* frame, uint32_t length, const CCtiApiObject& object) const;
    // The generic failure response to a request: its request id is taken from
    // the frame when the frame holds one, so a failed parse is still answered
    // under the client's id.
    uint32_t BuildFailureResponse(CCtiInterfaceMsgBuffer* buffer, const void* frame, size_t length,
                                  uint32_t result, const char* description = "");

    uint32_t adaptToClientProtocolVersion(uint32_t version);
    uint32_t clientProtocolVersion() const { return mClientProtocolVersion; }

    CQBEParser& parser() { return mParser; }
    CQBEBuilder& builder() { return mBuilder; }

private:
    uint32_t mClientProtocolVersion = Qbe::kServerVersion;
    CQBEParser mParser;
    CQBEBuilder mBuilder;
};
