// Why a script did not run to its end, and what its caps left out, come back as kinds, so
// that the script output can say them in the user's language; what the engine or the
// FormCalc interpreter said of a failing script is kept whole as the words of one kind, the
// interpreter's error typed inside it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/hooks.hpp"
#include "xfa_script_form.hpp"

namespace {

using folium_js::ScriptErrorKind;
using folium_js::ScriptNoteKind;
using folium_js::xfa_session::native::XfaSession;
using namespace xfa_script_test;

struct Row {
  const char* what;
  std::string source;
  bool formcalc;
  std::uint64_t loop_budget;  // 0: the activity's own
  ScriptErrorKind kind;
  std::optional<std::string> words;  // the engine's own, kept whole
};

TEST(ScriptErrors, EveryWayAScriptFailsIsAKind) {
  const std::string deep = std::string(70, '(') + "1" + std::string(70, ')');
  const Row rows[] = {
      {"a JavaScript source over 256 KiB", "1;" + std::string(300 * 1024, ' '), false, 0,
       ScriptErrorKind::SourceTooLong, std::nullopt},
      {"a FormCalc source over 256 KiB", "1 " + std::string(300 * 1024, ' '), true, 0,
       ScriptErrorKind::SourceTooLong, std::nullopt},
      {"brackets the parser would recurse on", deep, false, 0, ScriptErrorKind::NestedTooDeeply,
       std::nullopt},
      {"a thrown error", "throw new TypeError('no such total')", false, 0, ScriptErrorKind::Failed,
       "TypeError: no such total"},
      {"a loop past its budget", "for (;;) {}", false, 1000, ScriptErrorKind::LoopLimit,
       std::nullopt},
      {"a recursion past its depth", "function f() { return f() + 1; } f()", false, 0,
       ScriptErrorKind::RecursionLimit, std::nullopt},
      {"a FormCalc syntax error", "1 +", true, 0, ScriptErrorKind::Failed,
       "line 1: unexpected end of line"},
      {"a FormCalc run-time error", "NoSuchFunction(1)", true, 0, ScriptErrorKind::Failed,
       "unknown function NoSuchFunction"},
  };
  XfaSession session;
  for (const Row& row : rows) {
    auto s = script(row.source, row.formcalc);
    if (row.loop_budget != 0) s->loop_budget = row.loop_budget;
    const XfaOutcome out = session.run(std::move(s));
    ASSERT_TRUE(out.error) << row.what;
    EXPECT_EQ(out.error->kind(), row.kind) << row.what << ": " << *out.error;
    if (row.words) {
      EXPECT_EQ(out.error->text(), *row.words) << row.what;
    }
    // The English reads as the engine's words or the kind's template, nothing around them.
    if (row.words) {
      EXPECT_EQ(out.error->message(), *row.words) << row.what;
    }
  }
}

// The interpreter's own errors cross the session typed, under the words they read as; the
// JavaScript engine's carry none.
TEST(ScriptErrors, AFormCalcFailureCarriesTheInterpretersError) {
  using FK = folium_js::formcalc::FormCalcErrorKind;
  const struct {
    const char* source;
    bool formcalc;
    std::optional<FK> kind;
  } rows[] = {
      {"1 +", true, FK::UnexpectedLineEnd},
      {"1 / 0", true, FK::DivisionByZero},
      {"throw \"the script ran too long\"", true, FK::Thrown},
      {"throw new TypeError('no such total')", false, std::nullopt},
  };
  XfaSession session;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    const XfaOutcome out = session.run(script(row.source, row.formcalc));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->kind(), ScriptErrorKind::Failed);
    ASSERT_EQ(out.error->formcalc().has_value(), row.kind.has_value());
    if (!row.kind) continue;
    EXPECT_EQ(out.error->formcalc()->kind(), *row.kind);
    EXPECT_EQ(out.error->message(), out.error->formcalc()->message());
    EXPECT_FALSE(out.error->formcalc()->is_limit()) << "a thrown text is the script's words";
  }
}

TEST(ScriptErrors, TheSessionsOwnFailuresAreKinds) {
  auto& hooks = folium_js::detail::hooks();
  hooks.refuse_thread_starts = 2;
  XfaSession refused;
  const XfaOutcome not_started = refused.run(script("1", true));
  hooks.refuse_thread_starts = 0;
  ASSERT_TRUE(not_started.error);
  EXPECT_EQ(not_started.error->kind(), ScriptErrorKind::EngineNotStarted);
  EXPECT_EQ(not_started.error->text(), "Resource temporarily unavailable");

  XfaSession session;
  EXPECT_EQ(session.run(script("1", true)).result, "1");
  hooks.xfa_worker_dies = true;
  const XfaOutcome died = session.run(script("1"));
  ASSERT_TRUE(died.error);
  EXPECT_EQ(died.error->kind(), ScriptErrorKind::InternalError);
}

TEST(ScriptErrors, CapsLeaveNotesOfTheirKind) {
  struct Case {
    std::string source;
    ScriptNoteKind kind;
    std::string english;
  } cases[] = {
      {"for (var i = 0; i < 1003; ++i) console.println('l' + i)", ScriptNoteKind::ConsoleLeftOut,
       "the script printed more than 1000 console lines; 3 more were left out"},
      {"for (var i = 0; i < 101; ++i) xfa.host.messageBox('m' + i)",
       ScriptNoteKind::MessagesLeftOut,
       "the script showed more than 100 messages; 1 more were left out"},
      {"'x'.repeat(70000)", ScriptNoteKind::ResultCut,
       "the script's result was longer than 65536 characters; it was cut"},
  };
  XfaSession session;
  for (const Case& c : cases) {
    const XfaOutcome out = session.run(script(c.source));
    ASSERT_EQ(out.notes.size(), 1u) << c.source;
    EXPECT_EQ(out.notes[0].kind(), c.kind) << c.source;
    EXPECT_EQ(out.notes[0].message(), c.english) << c.source;
  }
}

}  // namespace
