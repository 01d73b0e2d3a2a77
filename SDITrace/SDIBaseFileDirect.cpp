/*
 * Builds each line in a stack buffer on the calling thread and passes it to the one file sink held
 * in mpSdiFile. write and writef choose a helper by the line's form; the helper loads its own
 * shared pointer to the sink, asks whether the line is wanted, builds it and hands it over. add
 * and remove swap the sink under m_cs, which the helpers do not take: a swap in mid-line leaves
 * the old sink alive until that helper returns.
 */
#include "SDITrace/SDIBaseFileDirect.h"

#include <cstdarg>

namespace {

// Holds the clock's lock for the one call it is used in: an old sink still
// finishing a line and the new one must not stamp from it at the same time.
class ClockUse {
public:
    ClockUse(std::mutex& m, fastGettimeofday& clock) : mLock(m), mClock(clock) {}
    fastGettimeofday& operator*() { return mClock; }

private:
    // Released when the temporary dies at the end of the full expression, so after the sink call
    // that was given the clock has returned.
    std::lock_guard<std::mutex> mLock;
    fastGettimeofday& mClock;
};

}  // namespace

SDIBaseFileDirect::SDIBaseFileDirect() : SDIBase(nullptr, 0), mGettime(true) {}

SDIBaseFileDirect::SDIBaseFileDirect(const char* name, SDI_SystemBitType mask) : SDIBase(name, mask), mGettime(true)
{
}

SDIBaseFileDirect::~SDIBaseFileDirect()
{
    // the sink is ours, not the composite's to delete
    if (std::shared_ptr<SDIFile> file = mpSdiFile.load()) SDIComposite::remove(file.get());
    // The sink is deleted here unless a fileSink() caller or a call still writing shares it.
    mpSdiFile.store(nullptr);
}

void SDIBaseFileDirect::releaseFileSink()
{
    // Emptying the slot first makes new calls find no sink and return false. Calls that loaded the
    // pointer earlier may still be using it, which is why the local copy keeps the object alive
    // past retire.
    std::shared_ptr<SDIFile> old = mpSdiFile.exchange(nullptr);
    if (old) {
        SDIComposite::remove(old.get());
        old->retire();
    }
}

SDI* SDIBaseFileDirect::add(SDI* sdi)
{
    if (sdi == nullptr) return nullptr;
    // SDIComposite::add and remove lock m_cs again on this thread, which works because the mutex
    // is recursive.
    std::lock_guard<std::recursive_mutex> lock(SDIComposite::m_cs);
    if (auto* sink = dynamic_cast<SDIFile*>(sdi)) {
        std::shared_ptr<SDIFile> current = mpSdiFile.load();
        // Adding the current sink again must change nothing: releaseFileSink would retire and drop
        // the very object about to be added.
        if (current.get() == sink) return sdi;
        releaseFileSink();
        // The list comes before the slot, because SDIComposite::add gives the sink its mask and
        // flags. Published earlier, it could be asked about lines with settings it has not
        // received yet.
        SDIComposite::add(sdi);
        mpSdiFile.store(std::shared_ptr<SDIFile>(sink));
        return sdi;
    }
    return SDIComposite::add(sdi);
}

SDI* SDIBaseFileDirect::remove(SDI* sdi)
{
    std::lock_guard<std::recursive_mutex> lock(SDIComposite::m_cs);
    // A file sink yields null even when it was found, so the caller gets no pointer to delete. A
    // sink that is not the current one only leaves the list.
    if (dynamic_cast<SDIFile*>(sdi) != nullptr) {
        if (mpSdiFile.load().get() == sdi) releaseFileSink();
        else SDIComposite::remove(sdi);
        return nullptr;
    }
    return SDIComposite::remove(sdi);
}

bool SDIBaseFileDirect::write(const SDILine& l)
{
    switch (l.form) {
    case SDILineForm::Plain:
        // The text goes in as an argument, so a percent sign in it is printed and not read as a
        // format.
        return l.text != nullptr && tracef(l.mask, "%s", l.text);
    case SDILineForm::Layer:
        return writeLayer(l.tag, l.second, l.device, userMaskPart(l.mask), l.mask, l.text);
    case SDILineForm::LayerUser:
        return writeLayer(l.tag, l.second, l.device, l.user, l.mask, l.text);
    case SDILineForm::String:
        return writeLayer(l.tag, l.second, l.device, userMaskPart(l.mask), systemMaskPart(l.mask), l.text);
    case SDILineForm::Map:
        return writeMap(l.tag, l.device, l.key, l.value);
    case SDILineForm::Log:
        return writeLog(l.text, nullptr, nullptr) != 0;
    default:
        return SDIBase::write(l);
    }
}

bool SDIBaseFileDirect::writef(const SDILine& l, const char* format, va_list args)
{
    switch (l.form) {
    case SDILineForm::Plain:
        return writePlainf(l.mask, format, args);
    case SDILineForm::Log: {
        // A va_list parameter may have decayed to a pointer, so its address need not be a
        // va_list*. The local copy has the right type and needs its own va_end.
        va_list copy;
        va_copy(copy, args);
        int r = writeLog(nullptr, format, &copy);
        va_end(copy);
        return r != 0;
    }
    default:
        return false;
    }
}

bool SDIBaseFileDirect::writePlainf(SDI_SystemBitType mask, const char* format, va_list args)
{
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    // Asking before formatting spares refused lines the cost of building them.
    if (!file || format == nullptr || !file->willTrace(mask)) return false;
    char line[SDI_DIRECT_LINE_SIZE];
    unsigned n = tracef_toBuf(line, sizeof line, showIncludeSuffix(), format, args);
    return file->prefabricated_trace(line, n, *ClockUse(mClockLock, mGettime)) != 0;
}

bool SDIBaseFileDirect::writeLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType user,
                                   SDI_SystemBitType mask, const char* text)
{
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    // The level sits above the low 16 bits: a mask of 0x00400001 gives 0x40, and the user bits
    // drop out.
    if (!file || text == nullptr || !file->willTraceLayer(device, user, mask >> 16)) return false;
    char line[SDI_DIRECT_LINE_SIZE];
    unsigned n = traceLayer_toBuf(line, sizeof line, showIncludeSuffix(), tag, second, device, text);
    return file->prefabricated_trace(line, n, *ClockUse(mClockLock, mGettime)) != 0;
}

bool SDIBaseFileDirect::writeMap(const char* tag, const char* device, const char* key, const char* value)
{
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    // No mask reaches this method, so the sink is asked with all 16 user bits set and the fixed
    // level 0x40.
    if (!file || !file->willTraceLayer(device, 0xFFFF, 0x40)) return false;
    char line[SDI_DIRECT_LINE_SIZE];
    unsigned n = mapTrace_toBuf(line, sizeof line, showIncludeSuffix(), tag, device, key, value);
    return file->prefabricated_trace(line, n, *ClockUse(mClockLock, mGettime)) != 0;
}

int SDIBaseFileDirect::writeLog(const char* text, const char* format, va_list* args)
{
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    if (!file || !enabled() || (text == nullptr && format == nullptr)) return 0;
    char line[SDI_DIRECT_LINE_SIZE];
    unsigned n = log_toBuf(line, sizeof line, text, format, args);
    return file->prefabricated_CT_trace(line, n, *ClockUse(mClockLock, mGettime));
}

bool SDIBaseFileDirect::write_stampedTagedContent(const char* text, unsigned int length, bool flush)
{
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    if (!file || !enabled()) return false;
    return file->write_stampedTagedContent(text, length, *ClockUse(mClockLock, mGettime), flush) != 0;
}
