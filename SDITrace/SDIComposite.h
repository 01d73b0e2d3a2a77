#pragma once
// An SDI that fans every setting and every trace out to an ordered list of
// outputs, one at a time under its lock.

#include <vector>

#include "SDITrace/SDI.h"

class SDIComposite : public SDI {
public:
    SDIComposite(const char* name, SDI_SystemBitType level);
    ~SDIComposite() override;

    void configure(const SDISetting& setting) override;
    // Lines go to the outputs in order until one takes them; log lines stay.
    bool write(const SDILine& line) override;

    unsigned entries();
    void removeAll();
    SDI* removeFirst();
    // n counts from 1; null outside the list.
    SDI* get(int n);
    void deleteAllSDIWithSelf(bool on);
    virtual SDI* remove(SDI* sdi);
    // Hands the new output the composite's current display settings and mask.
    virtual SDI* add(SDI* sdi);
    void EventLevel(SDI_SystemBitType level);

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
