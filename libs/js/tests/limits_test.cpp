#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <thread>

#include "src/hooks.hpp"
#include "script_runs.hpp"

namespace {

using folium_js::Event;
using folium_js::Outcome;
using namespace js_test;

constexpr const char* kLoopText =
    "RuntimeLimitError: reached the maximum number of iteration loops on this execution";

// Threads of this process named exactly "folium-js" (the watchdog's name is longer).
int script_threads() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name == "folium-js") ++count;
  }
  closedir(dir);
  return count;
}

// The count once a joined worker has left the task list: the kernel wakes the joiner when
// the thread clears its id, a moment before the task itself is gone, so a busy machine can
// still list it right after the join.
int script_threads_after_join() {
  int count = script_threads();
  for (int tries = 0; count > 0 && tries < 2000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = script_threads();
  }
  return count;
}

double seconds_of(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RunLimits, LoopsStopWithinTheBudgetKeepingEarlierChanges) {
  const Event event = Event::field("Keystroke", "a", "v0");
  struct Case {
    std::string source;
    std::vector<std::string> doc_scripts;
  };
  const Case cases[] = {
      {"getField('a').value = 'before'; while (true) {}", {}},
      {"getField('a').value = 'before'; try { for (;;) {} } catch (e) {} finally { print() }", {}},
      {"app.alert('never')", {"getField('a').value = 'before'; for (var i = 0; ; i++) {}"}},
  };
  for (const Case& c : cases) {
    Outcome out;
    const double took = seconds_of([&] {
      out = folium_js::run(c.source, event, {}, {text_field("a")}, c.doc_scripts,
                           js_test::kLoopLimit, js_test::kRecursionLimit);
    });
    // The stop comes after the one-second budget, never before it; the upper bound only says
    // that it comes at all, so it leaves room for a loaded machine and the sanitizers.
    EXPECT_LT(took, 15.0) << c.source;
    EXPECT_GE(took, 0.9) << c.source;
    EXPECT_EQ(out.error, kLoopText) << c.source;
    EXPECT_TRUE(out.rc);
    EXPECT_EQ(out.value, "v0");
    ASSERT_EQ(out.fields.size(), 1u) << c.source;
    EXPECT_EQ(out.fields[0].values, std::vector<std::string>{"before"});
    EXPECT_TRUE(out.messages.empty());
    EXPECT_TRUE(out.requests.empty()) << "a finally block ran after the stop";
    EXPECT_EQ(script_threads_after_join(), 0);
  }
}

TEST(RunLimits, TheBudgetFollowsTheLoopLimit) {
  Outcome out;
  const double took = seconds_of(
      [&] { out = folium_js::run("for (;;) {}", Event::doc("Console"), {}, {}, {}, 50'000, 256); });
  EXPECT_EQ(out.error, kLoopText);
  EXPECT_LT(took, 1.0);
  // A backtracking expression is stopped as a loop is.
  const Outcome regexp = run_script("/^(a+)+$/.test('a'.repeat(40) + 'b')");
  EXPECT_EQ(regexp.error, kLoopText);
}

// A stop the program said reaches the screens as its kind, to be said in the user's
// language; a script that threw keeps the engine's words and carries no note.
TEST(RunLimits, TheProgramsOwnStopsCarryTheirKind) {
  const struct {
    std::string source;
    std::uint64_t loop_limit;
    std::optional<folium_js::ScriptErrorKind> kind;
  } rows[] = {
      {"for (;;) {}", 50'000, folium_js::ScriptErrorKind::LoopLimit},
      {"function f() { return f() + 1 } f()", js_test::kLoopLimit,
       folium_js::ScriptErrorKind::RecursionLimit},
      {"throw new TypeError('no such total')", js_test::kLoopLimit, std::nullopt},
  };
  for (const auto& row : rows) {
    const Outcome out =
        folium_js::run(row.source, Event::doc("Console"), {}, {}, {}, row.loop_limit, 256);
    ASSERT_TRUE(out.error) << row.source;
    if (!row.kind) {
      EXPECT_FALSE(out.error_note) << row.source;
      EXPECT_EQ(*out.error, "TypeError: no such total");
      continue;
    }
    ASSERT_TRUE(out.error_note) << row.source;
    const auto* said = out.error_note->get_if<folium_js::ScriptError>();
    ASSERT_NE(said, nullptr) << row.source;
    EXPECT_EQ(said->kind(), *row.kind) << row.source;
    EXPECT_EQ(out.error_note->message(), *out.error) << row.source;
  }
}

TEST(RunLimits, RecursionGivesItsOwnText) {
  EXPECT_EQ(run_script("function f() { return f() + 1 } f()").error,
            "RuntimeLimitError: reached the maximum number of recursive calls on this execution");
  EXPECT_EQ(run_script("function f(n) { return n ? f(n - 1) + 1 : 0 } f(200)").result, "200");
  EXPECT_EQ(script_threads_after_join(), 0);
}

TEST(RunLimits, TheHeapIsCapped) {
  constexpr const char* kMemoryText =
      "RuntimeLimitError: the script needed more than 64 MiB of memory";
  // A time budget long enough that memory runs out first, also on a loaded machine under the
  // sanitizers, where building 64 MiB of upper-cased strings has taken over ten seconds.
  constexpr std::uint64_t kSixtySeconds = 60'000'000;
  for (const char* source : {
           "var a = []; for (;;) a.push({x: a.length, y: [a.length]})",
           "var a = []; try { for (;;) a.push([1, 2, 3, 4]) } catch (e) {} for (;;) {}",
           "var a = []; for (var i = 0; ; i++) a.push(new Array(100000).fill(i))",
           "var s = []; for (var i = 0; ; i++) s.push(('x'.repeat(100000) + i).toUpperCase())",
       }) {
    const Outcome out = folium_js::run(source, Event::doc("Console"), {}, {}, {}, kSixtySeconds,
                                       js_test::kRecursionLimit);
    EXPECT_EQ(out.error.value_or(""), kMemoryText) << source;
    EXPECT_TRUE(out.rc);
  }
}

TEST(RunLimits, WhatTheHostKeepsIsCapped) {
  constexpr const char* kMemoryText =
      "RuntimeLimitError: the script needed more than 64 MiB of memory";
  constexpr std::uint64_t kSixtySeconds = 60'000'000;
  folium_js::FieldState list = text_field("l");
  list.kind = 4;
  struct Case {
    std::string source;
    const char* error;  // null: the run ends normally with the result 1
  };
  const std::string mib = "var s = 'x'.repeat(1 << 20); ";
  const Case cases[] = {
      {mib + "for (;;) console.println(s)", kMemoryText},
      {mib + "for (;;) app.alert(s)", kMemoryText},
      {mib + "resetForm(new Array(1048576).fill(s))", kMemoryText},
      {mib + "submitForm(s); for (;;) app.launchURL(s)", kMemoryText},
      {"for (;;) print()", kMemoryText},
      {"console.println('x'.repeat(65 << 20))", kMemoryText},
      {mib + "getField('l').value = new Array(100).fill(s)", kMemoryText},
      {"var s = 'x'.repeat(8 << 20), t = []; for (;;) { t.push(s); getField('a').textColor = t }",
       kMemoryText},
      // What the host lets go of is no longer counted.
      {mib + "for (var i = 0; i < 80; i++) getField('a').value = s + i; 1", nullptr},
      {mib + "for (var i = 0; i < 80; i++) { console.println(s); console.clear() } 1", nullptr},
  };
  for (const Case& c : cases) {
    const Outcome out = folium_js::run(c.source, Event::doc("Console"), {}, {text_field("a"), list},
                                       {}, kSixtySeconds, js_test::kRecursionLimit);
    if (c.error) {
      EXPECT_EQ(out.error.value_or(""), c.error) << c.source;
      EXPECT_TRUE(out.rc);
      for (const auto& f : out.fields) EXPECT_NE(f.name, "l") << "a refused list was kept";
    } else {
      EXPECT_FALSE(out.error) << c.source << ": " << *out.error;
      EXPECT_EQ(out.result, "1") << c.source;
    }
  }
  // What the run was given is not the script's doing.
  const Outcome given = run_script("getField('big').value = 'y'; 1",
                                   {text_field("big", std::string(70u << 20, 'b'))});
  EXPECT_EQ(given.result, "1") << given.error.value_or("");
}

TEST(RunLimits, WasmAndSharedMemoryAreOff) {
  EXPECT_EQ(js_test::result_of("typeof WebAssembly + ' ' + typeof SharedArrayBuffer"),
            "undefined undefined");
  // Promise reactions are queued and never run, as timers never fire.
  EXPECT_EQ(js_test::result_of("var seen = 0; Promise.resolve().then(() => seen = 1); seen"), "0");
}

TEST(RunFailures, AStackThatCannotBeReservedFallsBackThenFails) {
  auto& hooks = folium_js::detail::hooks();
  hooks.refuse_thread_starts = 1;
  EXPECT_EQ(js_test::result_of("function f(n) { return n ? f(n - 1) + 1 : 0 } f(200)"), "200");
  hooks.refuse_thread_starts = 2;
  Event event = Event::field("Keystroke", "a", "12");
  event.change = "3";
  Outcome out = run_script("app.alert(1)", {text_field("a")}, event);
  EXPECT_EQ(out.error, "the script engine could not start: Resource temporarily unavailable");
  EXPECT_TRUE(out.rc);
  EXPECT_EQ(out.value, "12");
  EXPECT_EQ(out.change, "3");
  EXPECT_TRUE(out.messages.empty());
  hooks.refuse_thread_starts = 0;
}

TEST(RunFailures, AFaultOnTheWorkerDiscardsEverything) {
  folium_js::detail::hooks().fault_on_worker = true;
  Event event = Event::field("Keystroke", "a", "12");
  event.change = "3";
  const Outcome out = run_script("app.alert(1); event.value = 2", {text_field("a")}, event);
  EXPECT_EQ(out.error, "the script stopped with an internal error");
  EXPECT_TRUE(out.rc);
  EXPECT_EQ(out.value, "12");
  EXPECT_EQ(out.change, "3");
  EXPECT_TRUE(out.messages.empty());
  EXPECT_EQ(script_threads_after_join(), 0);
}

TEST(RunThreads, EightRunsAtOnceGetTheirOwnOutcomes) {
  constexpr int kRuns = 8;
  std::vector<Outcome> outcomes(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&outcomes, i] {
      const std::string n = std::to_string(i);
      const std::string source = i == 3 ? "for (;;) {}"
                                        : "var f = getField('f'); f.value = " + n +
                                              " * 2; app.alert(event.value); f.value";
      outcomes[i] = run_script(source, {text_field("f")}, Event::field("Calculate", "f", n));
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kRuns; ++i) {
    if (i == 3) {
      EXPECT_EQ(outcomes[i].error, kLoopText);
      continue;
    }
    EXPECT_FALSE(outcomes[i].error) << i << ": " << *outcomes[i].error;
    EXPECT_EQ(outcomes[i].result, std::to_string(i * 2));
    EXPECT_EQ(outcomes[i].messages, std::vector<std::string>{std::to_string(i)});
    ASSERT_EQ(outcomes[i].fields.size(), 1u);
    EXPECT_EQ(outcomes[i].fields[0].values, std::vector<std::string>{std::to_string(i * 2)});
  }
  EXPECT_EQ(script_threads_after_join(), 0);
}

}  // namespace
