// Phone templates and the line instances they give the lines of a device.

#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "platform/dbl/PreparedStatement.h"

using namespace dbdev;

namespace {

// The two numberings differ only in their texts and in what a line that no
// button takes keeps.
struct Numbering {
    const char* name;
    const char* placedLine;       // + directory number, "lineInstance = ", instance
    const char* placedIntercom;
    const char* noTemplateLine;   // + directory number, noTemplateInstance, instance
    const char* noTemplateInstance;
    bool tracesEveryLineWithoutTemplate;
    bool unplacedLinesGetZero;
};

const Numbering kLineDataNumbering = {
    "dBProcs::UpdateDnResMsgLineInstanceUsingPhoneTemplate",
    "dBProcs::UpdateDnResMsgLineInstanceUsingPhoneTemplate line = ",
    "dBProcs::UpdateDnResMsgLineInstanceUsingPhoneTemplate line = ",
    "dBProcs::UpdateDnResMsgLineInstanceUsingPhoneTemplate CTI line =",
    " lineInstance = ",
    true,
    false,
};

const Numbering kLineInfoNumbering = {
    "dBProcs::UpdateLineInstanceUsingPhoneTemplate",
    "dBProcs::UpdateLineInstanceUsingPhoneTemplate line = ",
    "dBProcs::UpdateLineInstanceUsingPhoneTemplate Intercomline = ",
    "dBProcs::UpdateLineInstanceUsingPhoneTemplate CTI line=",
    " lineInstance =",
    false,
    true,
};

std::string decimal(uint32_t value) { return std::to_string(value); }

bool isIntercom(const CtiLineData& line) { return line.dnUsage == 1; }

CtiLineData* lineForButton(std::vector<CtiLineData*>& lines, uint32_t feature, uint32_t nextPlain,
                           uint32_t nextIntercom)
{
    for (CtiLineData* line : lines) {
        if (feature == FEATURE_LINE && !isIntercom(*line) && line->lineNPIndex == nextPlain) return line;
        if (feature == FEATURE_INTERCOM && isIntercom(*line) && line->lineNPIndex == nextIntercom) return line;
    }
    return nullptr;
}

// The n-th line button shows the plain line of index n, the n-th intercom
// button the intercom line of index n; other buttons take no position.
void numberFromTemplate(dBProcs& procs, const Numbering& n, const std::vector<CtiDBPhoneButtonInfo>& buttons,
                        std::vector<CtiLineData*>& lines)
{
    if (n.unplacedLinesGetZero) {
        for (CtiLineData* line : lines) line->lineInstance = 0;
        traceDetailed(procs, std::string(n.name) + " PhoneButtonListSize = " + decimal(buttons.size()));
    }
    uint32_t position = 0;
    uint32_t nextPlain = 1;
    uint32_t nextIntercom = 1;
    size_t placed = 0;
    for (const CtiDBPhoneButtonInfo& button : buttons) {
        const uint32_t candidate = position + 1;
        if (placed < lines.size()) {
            if (CtiLineData* line = lineForButton(lines, button.mPBFeature, nextPlain, nextIntercom)) {
                line->lineInstance = candidate;
                ++placed;
                const char* text = button.mPBFeature == FEATURE_LINE ? n.placedLine : n.placedIntercom;
                traceDetailed(procs, text + std::string(line->lineDir.c_str()) + "lineInstance = " + decimal(candidate));
            }
        }
        if (button.mPBFeature == FEATURE_LINE) {
            ++nextPlain;
            position = candidate;
        } else if (button.mPBFeature == FEATURE_INTERCOM) {
            ++nextIntercom;
            position = candidate;
        }
    }
}

// Without a template intercom lines follow the highest plain index.
void numberWithoutTemplate(dBProcs& procs, const Numbering& n, std::vector<CtiLineData*>& lines, uint32_t highest)
{
    for (CtiLineData* line : lines) {
        if (isIntercom(*line)) line->lineInstance = highest + line->lineNPIndex;
        if (isIntercom(*line) || n.tracesEveryLineWithoutTemplate)
            traceDetailed(procs, n.noTemplateLine + std::string(line->lineDir.c_str()) + n.noTemplateInstance +
                                     decimal(line->lineInstance));
    }
}

void numberLines(dBProcs& procs, const Numbering& n, const CCtiApiPKID& templatePkid,
                 std::vector<CtiLineData*>& lines, uint32_t highest)
{
    traceDetailed(procs, n.name);
    std::vector<CtiDBPhoneButtonInfo> buttons;
    procs.ReadPhoneTemplateFromDB(templatePkid, buttons);
    const bool withoutTemplate = buttons.empty() || templatePkid.isEmpty();
    traceDetailed(procs, std::string(n.name) + " phoneTempate=" + templatePkid.c_str() +
                             "bDeviceWithoutPhoneTemplate = " + std::to_string(withoutTemplate ? 1 : 0));
    if (withoutTemplate)
        numberWithoutTemplate(procs, n, lines, highest);
    else
        numberFromTemplate(procs, n, buttons, lines);
}

} // namespace

bool dBProcs::ReadPhoneTemplateFromDB(CCtiApiPKID templatePkid, std::vector<CtiDBPhoneButtonInfo>& buttons)
{
    return guarded(*this, "CTIDeviceLineCache::ReadPhoneTemplateFromDB - ERROR SQLException - ",
                   "CTIDeviceLineCache::ReadPhoneTemplateFromDB - Unknown Exception", [&] {
        traceDetailed(*this, "dBProcs::ReadPhoneTemplateFromDB");
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadPhoneTemplateFromDB",
            "SELECT PT.pkid AS PhPkId, PB.pkid AS PbPkId, PB.ButtonNum AS PbNumber, PB.tkFeature AS PbFeature, "
            "PB.Label AS PbLabel FROM PhoneTemplate PT LEFT OUTER JOIN PhoneButton PB ON PB.fkPhoneTemplate = PT.pkid "
            "WHERE PT.pkid = ? ORDER BY PB.ButtonNum ASC",
            {templatePkid.c_str()});
        if (!rows || !rows->next()) return false;
        const CCtiApiPKID kept = rows->getString("PhPkId").c_str();
        buttons.clear();
        do {
            CtiDBPhoneButtonInfo button;
            button.mPBPkid = rows->getString("PbPkId").c_str();
            button.mPBIndex = getUnsigned(*rows, "PbNumber");
            button.mPBFeature = getUnsigned(*rows, "PbFeature");
            button.mPBLabel = rows->getString("PbLabel");
            buttons.push_back(button);
        } while (rows->next() && CCtiApiPKID(rows->getString("PhPkId").c_str()) == kept);
        return true;
    });
}

bool dBProcs::UpdateDnResMsgLineInstanceUsingPhoneTemplate(CCtiApiPKID templatePkid, std::vector<CtiLineData>& lines,
                                                           uint32_t highestIndex)
{
    std::vector<CtiLineData*> numbered;
    for (CtiLineData& line : lines) numbered.push_back(&line);
    numberLines(*this, kLineDataNumbering, templatePkid, numbered, highestIndex);
    return true;
}

bool dBProcs::UpdateLineInstanceUsingPhoneTemplate(CCtiApiString_CaseSensitive<40> phoneTemplatePkid,
                                                   std::vector<CtiDBLineInfo>& lines, unsigned highestPlainIndex)
{
    std::vector<CtiLineData*> numbered;
    for (CtiDBLineInfo& line : lines) numbered.push_back(&line.mLineInfo);
    numberLines(*this, kLineInfoNumbering, phoneTemplatePkid, numbered, highestPlainIndex);
    return true;
}
