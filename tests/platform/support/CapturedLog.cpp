/*
 * Registers a log sink that copies each line into a vector until the destructor removes it, and
 * searches those copies for fragments.
 */
#include "platform/support/CapturedLog.h"

#include "platform/core/Log.h"

namespace dh::test {

CapturedLog::CapturedLog() {
    sinkId_ = Log::AddSink([this](std::string_view line) { lines_.emplace_back(line); });
}

CapturedLog::~CapturedLog() {
    Log::RemoveSink(sinkId_);
}

bool CapturedLog::Has(std::initializer_list<std::string_view> fragments) const {
    for (const std::string& line : lines_) {
        // Starts true, so an empty fragment list matches once any line exists.
        bool all = true;
        for (std::string_view fragment : fragments)
            all = all && line.find(fragment) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

}  // namespace dh::test
