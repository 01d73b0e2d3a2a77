#pragma once
// The trace lines of the line objects: written under the manager's process
// id, built only when their level is on, in the one CTI line form with the
// object's label ("Line(5)", "OpenedLine(4)") and its table-count suffix.

#include <cstdarg>
#include <cstdint>
#include <string>

class SdlProcessBase;

namespace linetrace {

constexpr uint32_t kEntryExit = 0x100000;
constexpr uint32_t kArbitrary = 0x200000;
constexpr uint32_t kError = 0x800000;

// Whether a line of this level would be written for the process.
bool enabled(SdlProcessBase* process, uint32_t level);

// A leveled line: tag, "[label::operation]     ", the text, one blank and
// the suffix. A text that did not fit is written without the suffix, after
// the truncation line.
void info(SdlProcessBase& process, uint32_t level, const std::string& label, const char* operation,
          const std::string& suffix, const char* format, va_list args);
// The same with the error tag, written as an application error whatever
// the levels.
void error(SdlProcessBase& process, const std::string& label, const char* operation, const std::string& suffix,
           const char* format, va_list args);
// A line written as it stands at the entry-exit level.
void plain(SdlProcessBase& process, const std::string& text);

}  // namespace linetrace

namespace linetrace {
// The process-wide correlation-tag mask; bit 0x20 attaches the line tags.
constexpr uint32_t kLineTags = 0x20;
uint32_t correlationTagMask();
void setCorrelationTagMask(uint32_t mask);
}  // namespace linetrace
