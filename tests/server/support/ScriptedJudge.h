#pragma once

#include <atomic>
#include <string>

#include "ProgressJudge.h"

namespace dh::test {

// A stand-in for the game's replay, for the server's own tests: it judges a small event language
// of its own, so that every answer of the server can be asked for on purpose.
//   event:    "<number> <content> <points>" or "next <content> <points>" (the number after the
//             last accepted one), with " cheat" at the end for a result the replay would not give
//   start:    "" or "base <points>"; "broken" is out of shape
//   progress: "events <count> score <points> last <number>"
// It counts the events it accepted across every instance, and can take its time over each
// judgement, so that two uploads of one id overlap.
class ScriptedJudge : public ProgressJudge {
public:
    static constexpr const char* Content = "c0ffee";

    const std::string& ContentVersion() const override { return content_; }
    JudgedEvent Judge(std::string_view id, std::string_view progress, std::string_view start,
                      std::string_view event, int64_t now) override;

    static ProgressJudgeMaker Maker(int delayMicros = 0);
    static int ScoreOf(std::string_view progress);

private:
    std::string content_ = Content;
    int delayMicros_ = 0;
};

}  // namespace dh::test
