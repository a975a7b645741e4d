// The XFA script session: one worker thread per session, reused by every script; the
// FormCalc and JavaScript paths and their limits; a runaway script abandoned at its time
// limit and really stopped; a dead worker replaced.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "src/hooks.hpp"
#include "xfa_script_form.hpp"

namespace {

using folium_js::xfa_session::native::XfaSession;
using namespace xfa_script_test;

// The threads of this process the system shows as the session's worker.
std::set<std::string> session_threads() {
  std::set<std::string> found;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "folium-xfa-sess") found.insert(task.path().filename().string());
  }
  return found;
}

// User plus system time of one thread, in clock ticks; nothing once it has ended.
std::optional<long long> cpu_ticks(const std::string& tid) {
  std::ifstream stat("/proc/self/task/" + tid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

TEST(XfaSession, TheFirstScriptStartsTheWorkerAndTheNextReusesIt) {
  const std::set<std::string> before = session_threads();
  XfaSession session("Doc", 0, 3);
  EXPECT_EQ(session.run(script("1 + 2", true)).result, "3");
  std::set<std::string> started;
  for (const std::string& t : session_threads())
    if (!before.contains(t)) started.insert(t);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(session.run(script("$host.numPages", true)).result, "3");
  std::set<std::string> now;
  for (const std::string& t : session_threads())
    if (!before.contains(t)) now.insert(t);
  EXPECT_EQ(now, started);
}

TEST(XfaSession, FormCalcSourcesAreHeldToTheirLength) {
  XfaSession session;
  std::string longest = "1" + std::string(262'143, ' ');
  EXPECT_EQ(session.run(script(longest, true)).result, "1");
  const XfaOutcome out = session.run(script(longest + " ", true));
  EXPECT_EQ(out.error, "the script is too long (256 KiB; the limit is 256 KiB)");
  EXPECT_TRUE(out.effects.empty());
  EXPECT_FALSE(out.abandoned);
}

TEST(XfaSession, FormCalcNestingIsHeldBetweenEightAndOneHundredTwentyEight) {
  struct Case {
    std::uint64_t asked;
    int depth;
    bool runs;
  };
  // Recursion depth d of a user function: 41 levels fit in 128, 1 in 8; a request of 256 is
  // held to 128 and one of 3 raised to 8.
  const Case cases[] = {{128, 41, true}, {256, 41, true}, {256, 42, false}, {64, 41, false},
                        {8, 1, true},    {3, 1, true},    {3, 2, false}};
  for (const Case c : cases) {
    XfaSession session;
    auto s = script("func f(n) do if (n > 0) then f(n - 1) else 0 endif endfunc f(" +
                        std::to_string(c.depth) + ")",
                    true);
    s->depth_limit = c.asked;
    const XfaOutcome out = session.run(std::move(s));
    EXPECT_EQ(out.error.has_value(), !c.runs) << c.asked << " " << c.depth;
  }
}

TEST(XfaSession, ResultsCarryTheirTruth) {
  struct Case {
    const char* source;
    bool formcalc;
    std::optional<std::string> result;
    std::optional<bool> truth;
  };
  const Case cases[] = {
      {"null", false, "", std::nullopt},
      {"true", false, "true", true},
      {"false", false, "false", false},
      {"'abc'", false, "abc", std::nullopt},
      {"(function () {})()", false, std::nullopt, std::nullopt},
      {"1 == 1", true, "1", true},
      {"null", true, "", std::nullopt},
  };
  XfaSession session;
  for (const Case& c : cases) {
    const XfaOutcome out = session.run(script(c.source, c.formcalc));
    EXPECT_EQ(out.error, std::nullopt) << c.source;
    EXPECT_EQ(out.result, c.result) << c.source;
    EXPECT_EQ(out.truth, c.truth) << c.source;
  }
}

TEST(XfaSession, NothingAScriptDefinesSurvivesIntoTheNext) {
  XfaSession session;
  EXPECT_EQ(session.run(script("var kept = 5; globalThis.also = 6; kept")).result, "5");
  EXPECT_EQ(session.run(script("typeof kept + ' ' + typeof also")).result,
            "undefined undefined");
}

TEST(XfaSession, AThrowingScriptKeepsWhatItDidBefore) {
  XfaSession session;
  const XfaOutcome out =
      session.run(script("app.alert('first'); this.rawValue = 'x'; throw new Error('boom')"));
  EXPECT_EQ(out.error, "Error: boom");
  EXPECT_EQ(effects(out), (std::vector<std::string>{"Message first",
                                                    "SetValue form1[0].box[0].here[0]=x"}));
  EXPECT_FALSE(out.abandoned);
  EXPECT_EQ(session.run(script("2 * 3")).result, "6");
}

TEST(XfaSession, ARunawayScriptIsAbandonedAndReallyStops) {
  XfaSession session;
  const std::set<std::string> before = session_threads();
  EXPECT_EQ(session.run(script("1")).result, "1");
  std::set<std::string> mine;
  for (const std::string& t : session_threads())
    if (!before.contains(t)) mine.insert(t);
  ASSERT_EQ(mine.size(), 1u);
  auto endless = script("for (;;) {}");
  endless->loop_budget = std::uint64_t{1} << 50;  // the time limit alone ends it
  const auto start = std::chrono::steady_clock::now();
  const XfaOutcome out = session.run(std::move(endless));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(out.error, "the script ran longer than 3.0 s and was abandoned");
  EXPECT_TRUE(out.abandoned);
  EXPECT_TRUE(out.effects.empty());
  EXPECT_GE(waited, std::chrono::milliseconds(2900));
  EXPECT_LT(waited, std::chrono::seconds(6));
  // The session refuses at once from now on.
  const XfaOutcome next = session.run(script("app.alert(1)"));
  EXPECT_EQ(next.error, out.error);
  EXPECT_TRUE(next.abandoned);
  EXPECT_TRUE(next.effects.empty());
  // The abandoned worker uses no more processor time: it has ended, or its time stands.
  const std::string tid = *mine.begin();
  const auto first = cpu_ticks(tid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto second = cpu_ticks(tid);
  if (first && second) {
    EXPECT_LE(*second - *first, 5);
  }
}

// The session's worker is joined, never let go: once the session ends, and once a script
// it gave up on has stopped, no thread of it is left running.
TEST(XfaSession, ItsWorkerIsJoinedWhenTheSessionLetsItGo) {
  const std::set<std::string> before = session_threads();
  auto left = [&] {
    std::set<std::string> mine;
    for (const std::string& t : session_threads())
      if (!before.contains(t)) mine.insert(t);
    return mine.size();
  };
  {
    XfaSession session;
    EXPECT_EQ(session.run(script("1")).result, "1");
    EXPECT_EQ(session.run(script("2", true)).result, "2");
    EXPECT_EQ(left(), 1u);
  }
  EXPECT_EQ(left(), 0u);
  {
    XfaSession session;
    auto endless = script("for (;;) {}");
    endless->loop_budget = std::uint64_t{1} << 50;
    endless->limit = std::chrono::milliseconds(300);
    const XfaOutcome out = session.run(std::move(endless));
    // The session gives up at the limit and its worker is gone at once. On a loaded machine
    // this thread may wake only after the script's own limit (as long, counted from when the
    // worker took the script) has stopped it: the worker's error is the answer then, and the
    // worker stays, idle, until the session ends.
    EXPECT_TRUE(out.error.has_value());
    EXPECT_FALSE(out.result.has_value());
    if (out.abandoned) EXPECT_EQ(left(), 0u);
  }
  EXPECT_EQ(left(), 0u);
}

TEST(XfaSession, ADeadWorkerIsReplaced) {
  XfaSession session;
  EXPECT_EQ(session.run(script("1", true)).result, "1");
  folium_js::detail::hooks().xfa_worker_dies = true;
  const XfaOutcome out = session.run(script("app.alert(1)"));
  EXPECT_EQ(out.error, "the script stopped with an internal error");
  EXPECT_FALSE(out.abandoned);
  EXPECT_EQ(session.run(script("'again'")).result, "again");
}

TEST(XfaSession, AWorkerThatCannotStartLeavesTheSessionToTryAgain) {
  auto& hooks = folium_js::detail::hooks();
  hooks.refuse_thread_starts = 2;
  XfaSession session;
  const XfaOutcome out = session.run(script("1", true));
  EXPECT_EQ(out.error, "the script engine could not start: Resource temporarily unavailable");
  EXPECT_FALSE(out.abandoned);
  hooks.refuse_thread_starts = 0;
  EXPECT_EQ(session.run(script("1", true)).result, "1");
}

}  // namespace
