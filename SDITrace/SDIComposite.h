#pragma once
// An SDI that fans every setting and every trace out to an ordered list of
// outputs, one at a time under its lock.

#include <vector>

#include "SDITrace/SDI.h"

class SDIComposite : public SDI {
public:
    SDIComposite(const char* name, SDI_SystemBitType level);
    ~SDIComposite() override;

    void setUserMask(SDI_SystemBitType mask) override;
    void setSystemMask(SDI_SystemBitType level) override;
    void setMask(SDI_SystemBitType mask) override;
    void setName(const char* name) override;
    void setSupportNumLines(bool on) override;
    void setShowTimeEnabled(bool on) override;
    void setIncludeSuffix(bool on) override;
    void setShowDateEnabled(bool on) override;
    void setShowTraceLevelEnabled(bool on) override;
    void setShowUserMaskEnabled(bool on) override;
    void setEnabled(bool on) override;
    void setTreatSystemLevelAsBitmaskEnabled(bool on) override;
    void setUserBitmaskEnabled(bool on) override;
    using SDI::trace;
    bool trace(SDI_SystemBitType mask, const char* text) override;
    bool bigTrace(SDI_SystemBitType mask, const char* text) override;
    int genLog(const char*) override { return 0; }
    bool traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                    const char* text) override;
    bool traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                    const char* text) override;
    bool bigTracef(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                   const char* text) override;
    bool mapTrace(const char* tag, const char* device, char* key, char* value) override;
    void setClusterID(const char* text) override;
    void setCompressionEnabled(bool on) override;
    void setNodeID(const char* text) override;
    void setVersion(const char* text) override;
    void setSystemName(const char* text) override;
    void setPrintHeader(bool on) override;
    void setDeviceTypeTrace(bool on) override;
    void setDeviceNameTrace(bool on) override;
    void setNonDeviceIncld(bool on) override;
    void setXmlTrace(bool on) override;
    void setUserCategory(SDI_SystemBitType mask) override;
    void setTraceLevel(SDI_SystemBitType level) override;
    bool setDeviceList(char** names, unsigned int count) override;

    virtual unsigned entries();
    virtual void removeAll();
    virtual SDI* removeFirst();
    // n counts from 1; null outside the list.
    virtual SDI* get(int n);
    virtual void deleteAllSDIWithSelf(bool on);
    virtual SDI* remove(SDI* sdi);
    // Hands the new output the composite's current display settings and mask.
    virtual SDI* add(SDI* sdi);
    virtual void EventLevel(SDI_SystemBitType level);

protected:
    // Runs op on every output until one returns true; false with no outputs.
    template <class Op>
    bool untilTaken(Op op)
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        bool result = false;
        for (SDI* s : m_List) {
            result = op(s);
            if (result) break;
        }
        return result;
    }
    template <class Own, class Each>
    void fanOut(Own own, Each each)
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        own();
        for (SDI* s : m_List) each(s);
    }

    unsigned m_ListCnt = 0;
    std::vector<SDI*> m_List;
    bool m_DeleteAllSDIWithSelf = false;
    std::recursive_mutex m_cs;
};
