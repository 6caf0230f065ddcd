#pragma once
// Records the lines written to the game's log while it lives, so a test can check that a failure
// was reported.
#include <string>
#include <string_view>
#include <vector>

namespace dh::test {

class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    // True when some line contains every one of the fragments.
    bool Has(std::initializer_list<std::string_view> fragments) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    int sinkId_;
};

}  // namespace dh::test
