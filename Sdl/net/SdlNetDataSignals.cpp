#include "Sdl/net/SdlNetDataSignals.h"

#include "Sdl/runtime/SdlDumpDataBuffer.h"

using namespace SdlNetworkServiceSigs;

SdlWriteReq::SdlWriteReq(const char* data, int32_t len) : SdlWriteReq() { sdlDataBuffer.modifyDataBlock(len, data); }

namespace {
void bytes(SdlDumpDataBuffer& b, const char* label, const SdlDataBuffer& buffer)
{
    b.addData(label);
    b.addData(static_cast<int>(buffer.length()));
    dumpBuffer(b, buffer);
}
}  // namespace

void SdlReadReq::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppReadCorr: ");
    b.addData(appReadCorr);
    b.addData(" NumBytesToRead: ");
    b.addData(static_cast<int>(numBytes));
    b.addData(" AllowPartialRead: ");
    b.addData(allowPartialRead ? "Yes" : "No");
}

void SdlReadRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppReadCorr: ");
    b.addData(appReadCorr);
    bytes(b, " - Read - Len: ", sdlDataBuffer);
}

void SdlDataInd::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    dumpAddr(b, addr);
    bytes(b, " - Write - Len: ", sdlDataBuffer);
}

void SdlWriteReq::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    b.addData(" Flags: ");
    b.addData(static_cast<int>(flags));
    dumpAddr(b, addr);
    bytes(b, " - Write - Len: ", sdlDataBuffer);
}

void SdlSendfileReq::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    b.addData(" AppSendCorr: ");
    b.addData(appSendCorr);
    dumpAddr(b, addr);
    if (!sdlDataBuffer.empty()) {
        b.addData(" Header Len: ");
        b.addData(static_cast<int>(sdlDataBuffer.length()));
    }
    b.addData(" File: ");
    b.addData(mFilePath.c_str());
    b.addData(" Offset: ");
    b.addData(mOffset);
}

void SdlSendfileRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    b.addData(" AppSendCorr: ");
    b.addData(appSendCorr);
    b.addData(" File: ");
    b.addData(mFilePath.c_str());
}

void SdlSendfileErrRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    b.addData(" AppSendCorr: ");
    b.addData(appSendCorr);
    b.addData(" File: ");
    b.addData(mFilePath.c_str());
    b.addData(" Errno: ");
    b.addData(mErrno);
}

void SdlTFTPWriteRsp::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" AppCorr: ");
    b.addData(appCorr);
    b.addData(" WriteReqStatus: ");
    b.addData(static_cast<int>(writeReqStatus));
}

void SdlCertificateInfo::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" X509Name: ");
    b.addData(x509Name.c_str());
    b.addData(" Cipher: ");
    b.addData(cipher.c_str());
    b.addData(" SRP User: ");
    b.addData(srpUser.c_str());
}
