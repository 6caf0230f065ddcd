// The refusals summed up in one log line: what was refused, how often, and by whom most.
#include "RefusalLog.h"

#include <gtest/gtest.h>

namespace dh {
namespace {

TEST(RefusalLogTest, ASummaryNamesEachKindWithItsMostRefusedClientAndStartsOver) {
    RefusalLog log;
    FrontStats front;
    EXPECT_EQ(log.TakeSummary(front), "") << "nothing refused, nothing said";
    for (int i = 0; i < 5; ++i) {
        log.Count(RefusalLog::Kind::Address, "10.0.0.1");
    }
    log.Count(RefusalLog::Kind::Address, "10.0.0.2");
    log.Count(RefusalLog::Kind::Id, "42");
    front.headersTooLarge = 3;
    front.idleClosed = 100;  // a client's normal end: counted on /metrics only
    std::string summary = log.TakeSummary(front);
    EXPECT_NE(summary.find("6 requests over the per-address limit (most from 10.0.0.1: 5)"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("1 uploads over the per-id limit (most for id 42: 1)"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("3 requests had headers too large"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("idle"), std::string::npos) << summary;

    // The next summary counts only what came after.
    front.headersTooLarge = 4;
    EXPECT_EQ(log.TakeSummary(front), "refused since the last summary: 1 requests had headers too large");
    EXPECT_EQ(log.TakeSummary(front), "");
}

TEST(RefusalLogTest, ItIsWrittenOnlyOnceAnIntervalHasPassed) {
    RefusalLog log(std::chrono::seconds(60));
    FrontStats front;
    log.Count(RefusalLog::Kind::NewIds, "10.0.0.9");
    auto now = RefusalLog::Clock::now();
    log.MaybeWrite(front, now);  // too early: kept for the summary
    log.MaybeWrite(front, now + std::chrono::seconds(61));
    EXPECT_EQ(log.TakeSummary(front), "") << "written (and so taken) once the minute was up";
}

}  // namespace
}  // namespace dh
