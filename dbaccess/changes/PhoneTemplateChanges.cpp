// Phone templates and their buttons: the cache holds each template's
// buttons, read anew when a template is added or a button's feature changes.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "signals/SignalsChangeNotifyLines.h"

namespace {
const char* const kCacheProcess = "CTIDbAccess";
}

bool CTIDbChangeNotify::ProcessDbChangeForPhoneTemplate(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForPhoneTemplate";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    detailed(kHandler, " Change is ", static_cast<const std::string&>(change));
    CCtiApiPKID key;
    if (action == "I") {
        const std::string name = change.getNewValue("name");
        key = change.getNewValue("pkid").c_str();
        detailed(kHandler, " Change is ", change.getNewValue("pkid"), ":",
                 leadingDecimal(change.getNewValue("numofbuttons")), ":");
        GenPhoneTemplateChangeNotify(key);
        detailed(kHandler, " Db Change Update for phoneTemplate name = ", name);
    } else if (action == "D") {
        key = change.getOldValue("pkid").c_str();
        CtiDbPhoneTemplateDeletedNotify deleted;
        deleted.mPhoneTemplatePkID = key;
        send(deleted, kCacheProcess);
        detailed(kHandler, " Db Change Delete for phone template ", key.c_str(), " name = ", change.getOldValue("name"));
    } else {
        error(kHandler, " Unknown Change Action ", action);
    }
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForPhoneButton(CDBString& change)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForPhoneButton";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    if (action != "U") {
        error(kHandler, " Unknown Change Action ", action);
        return true;
    }
    CCtiApiPKID button, templateKey;
    button = change.getNewValue("pkid").c_str();
    templateKey = change.getNewValue("fkphonetemplate").c_str();
    const std::string oldFeature = change.getOldValue("tkfeature");
    const std::string newFeature = change.getNewValue("tkfeature");
    detailed(kHandler, " Change is ", change.getNewValue("pkid"), ":oldname = ", change.getOldValue("label"),
             ":newname = ", change.getNewValue("label"), ":oldFeatureStr = ", oldFeature, ":NewFeatureStr = ", newFeature,
             ":oldParamn1 = ", change.getOldValue("paramn1"), ":newParamn1 = ", change.getNewValue("paramn1"));
    if (leadingDecimal(oldFeature) != leadingDecimal(newFeature)) {
        GenPhoneTemplateChangeNotify(templateKey);
        detailed(kHandler, " Db Change Update for ptPkid = ", templateKey.c_str(), " pbPkid = ", button.c_str());
    }
    return true;
}

void CTIDbChangeNotify::GenPhoneTemplateChangeNotify(CCtiApiPKID key)
{
    std::vector<CtiDBPhoneButtonInfo> buttons;
    if (!mDb.ReadPhoneTemplateFromDB(key, buttons))
        return;
    CtiDbPhoneTemplateChangeNotify notice;
    notice.mPhoneTemplatePkID = key;
    size_t n = 0;
    for (; n < buttons.size() && n < kCtiMaxTemplateButtons; ++n) {
        const CtiDBPhoneButtonInfo& b = buttons[n];
        notice.mPhoneButtonInfo[n] = b;
        detailed("button[", static_cast<unsigned long>(n), "]", " PBIndex=", static_cast<unsigned long>(b.mPBIndex),
                 " mPBLabel=", b.mPBLabel, " mPBFeature=", static_cast<unsigned long>(b.mPBFeature));
    }
    notice.mPhoneButtons = static_cast<int32_t>(n);
    send(notice, kCacheProcess);
}
