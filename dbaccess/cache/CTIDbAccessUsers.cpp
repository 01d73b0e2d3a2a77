// The cache process's answers about a user's rights, the dial rules with a
// remote device's reroute search space, and a line's forward search spaces.
// What the caches do not know goes to "Db" and comes back through here.

#include "dbaccess/cache/CTIDbAccessTrace.h"
#include "signals/SignalsCTIDatabase.h"

using namespace dbaccess;

void CTIDbAccess::ready_CtiUserSettingsReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiUserSettingsReq&>(s);
    CtiUserSettingsRes res;
    CTIDB_UserSettings settings;
    if (mDbAccess.ReadCtiUserSettingsReq(loginIdOf(req.mUserId), settings)) {
        res.mCtiUserSettings = settings;
        res.mCtiUserSettings.mAppCount = 0;
        res.mResult = 0;
    } else {
        res.mCtiUserSettings.clear();
        res.mResult = static_cast<int32_t>(kCacheUserUnknown);
    }
    output(res, s.mSenderPid);
}

void CTIDbAccess::ready_CtiDbApplyADRAndQueryRerouteCSSReq(SdlSignal& s)
{
    CtiDbApplyADRAndQueryRerouteCSSReq req(static_cast<const CtiDbApplyADRAndQueryRerouteCSSReq&>(s));
    DbApplyADRAndQueryRerouteCSSMsg asked = req.varDbApplyADRAndQueryRerouteCSSReq;
    DbApplyADRAndQueryRerouteCSSMsg& m = req.varDbApplyADRAndQueryRerouteCSSReq;
    m.ctiRemoteDestinationNumber = mDbAccess.applyAppDialRules(m.ctiRemoteDestinationNumber).c_str();
    if (!mDbAccess.getRerouteCSS(asked)) {
        output(req, SdlProcessId(kQueryProcess));
        return;
    }
    CtiDbApplyADRAndQueryRerouteCSSRes res;
    DbApplyADRAndQueryRerouteCSSResMsg& r = res.varDbApplyADRAndQueryRerouteCSSRes;
    r.mAsyncResp = m.mAsyncResp;
    r.mTransactionId = m.mTransactionId;
    r.ctiRemoteDeviceName = m.ctiRemoteDeviceName;
    r.rerouteCSS = asked.rerouteCSS;
    r.ctiRemoteDestinationNumber = m.ctiRemoteDestinationNumber;
    r.bResult = true;
    output(res, s.mSenderPid);
}

void CTIDbAccess::ready_CtiDbApplyADRAndQueryRerouteCSSRes(SdlSignal& s)
{
    const auto& res = static_cast<const CtiDbApplyADRAndQueryRerouteCSSRes&>(s);
    const DbApplyADRAndQueryRerouteCSSResMsg& r = res.varDbApplyADRAndQueryRerouteCSSRes;
    traceDetailed([&](CtiLogStream& t) {
        t << "ready_CtiDbApplyADRAndQueryRerouteCSSRes req id =" << r.mAsyncResp << " trans id=" << r.mTransactionId;
    });
    mDbAccess.updateRerouteCSS(r.ctiRemoteDeviceName.c_str(), r.rerouteCSS.c_str());
    output(res, SdlProcessId(kDeviceLineMgrProcess));
}

void CTIDbAccess::ready_CtiDbQueryCFWCSSReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDbQueryCFWCSSReq&>(s);
    DbQueryCFWCSSMsg m = req.varDbQueryCFWCSSReq;
    const bool byPkid = !m.szPkid.isEmpty();
    const bool found = byPkid ? mDbAccess.GetCallFwdAllCSSByLinePkid(m, m.szPkid.c_str()) : mDbAccess.GetCallFwdAllCSS(m);
    if (!found) {
        output(req, SdlProcessId(kQueryProcess));
        return;
    }
    CtiDbQueryCFWCSSRes res;
    DbQueryCFWCSSResMsg& r = res.varDbQueryCFWCSSRes;
    r.dn = req.varDbQueryCFWCSSReq.dn;
    r.dnPartition = req.varDbQueryCFWCSSReq.dnPartition;
    r.FWDCSS = m.CFAcss;
    r.FWDsCSS = m.CFAscss;
    r.tkCFACSSActivationPolicy = m.tkCFACSSActivationPolicy;
    r.mLocalLineHandle = req.varDbQueryCFWCSSReq.mLocalLineHandle;
    if (!byPkid) r.LinePkid = m.szPkid;
    r.bResult = true;
    output(res, s.mSenderPid);
}

void CTIDbAccess::ready_CtiDbQueryCFWCSSRes(SdlSignal& s) { output(s, SdlProcessId(kDeviceLineMgrProcess)); }
