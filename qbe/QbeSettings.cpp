#include "qbe/QbeSettings.h"

#include <atomic>

namespace QbeSettingsStore {

namespace {
const QbeSettings gDefaults;
std::atomic<const QbeSettings*> gSettings{nullptr};
}  // namespace

const QbeSettings& get()
{
    const QbeSettings* s = gSettings.load();
    return s ? *s : gDefaults;
}

void set(const QbeSettings* settings) { gSettings.store(settings); }

}  // namespace QbeSettingsStore
