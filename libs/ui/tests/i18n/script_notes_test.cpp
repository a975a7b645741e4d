// What a form's scripts changed and what the XFA runner says of them, in the user's words:
// English reads as the engine's own text, every other language translates each note, the
// counts take their language's plural forms, and the opening notice and the script console
// show them so.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/forms/error.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/xfa/error.hpp"
#include "folium/feature/fault.hpp"
#include "folium/js/formcalc.hpp"
#include "folium/js/formcalc_error.hpp"
#include "folium/js/script_error.hpp"
#include "folium/testing/error_table.hpp"
#include "i18n_test_support.hpp"

namespace script_notes_test {

using folium_engine::js::Line;
using folium_engine::xfa::Changes;
using folium_engine::xfa::RunnerNote;
using folium_engine::xfa::StopReason;
using K = folium_engine::xfa::RunnerNoteKind;
using R = folium_engine::xfa::StopReasonKind;
using folium_js::ScriptError;
using folium_js::ScriptErrorKind;
using folium_js::ScriptNote;
using folium_js::ScriptNoteKind;
using folium_js::formcalc::FormCalcError;
using FK = folium_js::formcalc::FormCalcErrorKind;
using folium_ui::i18n::describe;
using i18n_test::LanguageScope;

// The order matters: the English test reads element 7, the TooMany note with 2000 and 7, by its
// index. A note put before it shifts that index. The values given here must hold no '{', because
// the translation test takes a brace in the result for a placeholder left unfilled.
std::vector<RunnerNote> every_note() {
  return {
      RunnerNote::click_only(K::ClickPrint, "form1[0].go[0]", "change"),
      RunnerNote::click_only(K::ClickSave, "form1[0].go[0]", "exit"),
      RunnerNote::click_only(K::ClickLink, "form1[0].go[0]", "calculate"),
      RunnerNote::click_only(K::ClickFocus, "form1[0].go[0]", "initialize"),
      RunnerNote::counted(K::FormCut, 200000),
      RunnerNote::counted(K::Relayouts, 50),
      RunnerNote::stopped(StopReason::of(R::TooLong), 1),
      RunnerNote::stopped(StopReason::of(R::TooMany, 2000), 7),
      RunnerNote::stopped(StopReason::of(R::TooSlow, 3), 22),
      RunnerNote::counted(K::TooMuchOutput, 3),
      RunnerNote::script_failed("form1[0].total[0]", "calculate",
                                ScriptError::of(ScriptErrorKind::LoopLimit)),
      RunnerNote::script_noted("form1[0].total[0]", "click",
                               ScriptNote::of(ScriptNoteKind::ConsoleLeftOut, 1000, 4)),
      RunnerNote::failed(K::NotRun, "the XFA packets hold no template"),
      RunnerNote::failed(K::NotApplied, folium_feature::AnyError(folium_engine::Reason::of(
                                            folium_engine::ReasonKind::StructureUnreadable))),
      RunnerNote::failed(K::FailedOnOpening, folium_feature::AnyError(folium_feature::Fault())),
      RunnerNote::failed(K::FailedOnEdit,
                         folium_feature::AnyError(folium_feature::Fault::threw("std::bad_alloc"))),
      RunnerNote::counted(K::ImportedNodes, 12),
      RunnerNote::counted(K::ValuesTaken, 4),
      RunnerNote::not_emptied("Total",
                              folium_feature::AnyError(folium_forms::FormError::read_only("Total"))),
      RunnerNote::relayout_faulted(folium_feature::Fault::threw("std::bad_alloc")),
      RunnerNote::not_valid("Total"),
  };
}

// Notes that carry another error, and that error's English: said in the note's language too.
std::vector<std::pair<RunnerNote, std::string>> nested_notes() {
  // Built once so that the note and the English searched for come from the same error.
  const auto locked = folium_forms::FormError::read_only("Total");
  return {
      {RunnerNote::stopped(StopReason::of(R::TooLong), 1), StopReason::of(R::TooLong).message()},
      {RunnerNote::not_emptied("Total", folium_feature::AnyError(locked)), locked.message()},
      {RunnerNote::relayout_faulted(folium_feature::Fault::unknown()), "unknown error"},
  };
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
std::optional<ScriptError> script_error_sample(ScriptErrorKind kind) {
  using EK = ScriptErrorKind;
  switch (kind) {
    case EK::Failed: return ScriptError::failed("TypeError: total is undefined");
    case EK::SourceTooLong: return ScriptError::source_too_long(300, 256);
    case EK::EngineNotStarted: return ScriptError::not_started("Resource temporarily unavailable");
    // The seconds are handed over as finished text, which the message shows as given: "1.0"
    // becomes "1.0 s" in the Portuguese test below.
    case EK::EngineSlowStart: return ScriptError::timed(kind, "10");
    case EK::Abandoned: return ScriptError::timed(kind, "3.0");
    case EK::TooLongToRun:
    case EK::NestedTooDeeply:
    case EK::EngineMissing:
    case EK::EngineOutOfTurn:
    case EK::EngineStopped:
    case EK::InternalError:
    case EK::LoopLimit:
    case EK::RecursionLimit:
    case EK::MemoryLimit:
    // These kinds carry no detail, so the kind alone is enough to build them.
    case EK::Uncaught: return ScriptError::of(kind);
  }
  return std::nullopt;
}
// Same contract as the error sample: a case for each enumerator, nullopt for other numbers.
std::optional<ScriptNote> script_note_sample(ScriptNoteKind kind) {
  using NK = ScriptNoteKind;
  switch (kind) {
    case NK::ResultCut: return ScriptNote::of(kind, 65536);
    case NK::ChangesLeftOut: return ScriptNote::of(kind, 10000, 5);
    case NK::MessagesLeftOut: return ScriptNote::of(kind, 100, 2);
    // The first number is the limit and the second how many were left out: 1000 and 9 say that
    // more than 1000 lines were printed and 9 more dropped.
    case NK::ConsoleLeftOut: return ScriptNote::of(kind, 1000, 9);
    case NK::ValuesCut: return ScriptNote::of(kind, 65536, 1);
  }
  return std::nullopt;
}
// Gives one error for each FormCalc kind, built with the factory that fits what its message holds:
// a line number, a line and a piece of source, a name, an object with a member, or nothing. A kind
// moved to another factory could leave its placeholders without values, which the brace check
// below would show.
std::optional<FormCalcError> formcalc_sample(FK kind) {
  switch (kind) {
    case FK::UnterminatedString:
    case FK::LongString:
    case FK::UnexpectedLineEnd:
    case FK::UnexpectedEnd:
    case FK::ExpectedUptoOrDownto:
    case FK::ParameterExpected:
    // The line number is the whole detail of these kinds; the ones below add the source text that
    // was met or expected.
    case FK::ExpressionTooLong: return FormCalcError::at_line(kind, 3);
    case FK::BadNumber: return FormCalcError::at_line(kind, 3, "1.2.3");
    // The quotes are part of the argument here, and the string case below passes its double quotes
    // the same way.
    case FK::UnexpectedCharacter: return FormCalcError::at_line(kind, 3, "'#'");
    case FK::UnexpectedNumber: return FormCalcError::at_line(kind, 3, "12");
    case FK::UnexpectedString: return FormCalcError::at_line(kind, 3, "\"total\"");
    case FK::UnexpectedName: return FormCalcError::at_line(kind, 3, "endif");
    case FK::UnexpectedOperator: return FormCalcError::at_line(kind, 3, ")");
    case FK::Expected: return FormCalcError::at_line(kind, 3, "then");
    case FK::NameExpected: return FormCalcError::at_line(kind, 3, "func");
    case FK::VariableExpected: return FormCalcError::at_line(kind, 3, "foreach");
    case FK::NestedTooDeeply:
    case FK::RanTooLong:
    case FK::LoopedTooMany:
    case FK::ListTooLong:
    case FK::StringTooLong:
    case FK::FunctionsTooDeep:
    case FK::DivisionByZero:
    case FK::BadLoopBounds:
    case FK::NotAFunction:
    case FK::CannotAssign:
    // These messages name neither a line nor an object, as in "division by zero".
    case FK::FormNotAField: return FormCalcError::of(kind);
    case FK::NeedsPositivePeriods: return FormCalcError::about(kind, "Pmt");
    case FK::NeedsPositiveArguments: return FormCalcError::about(kind, "Rate");
    case FK::NoNetwork: return FormCalcError::about(kind, "Post");
    case FK::UnknownFunction:
    case FK::NoObjectToCall:
    case FK::UnknownInstanceManager:
    case FK::UnknownName:
    case FK::NoObjectToTake: return FormCalcError::about(kind, "Totals");
    case FK::NoSuchMethod:
    case FK::NoSuchProperty:
    // Both the object's path and the member's name are given here, while NotAField takes the path
    // alone.
    case FK::NothingToAssign: return FormCalcError::member(kind, "form1[0].total[0]", "items");
    case FK::NotAField: return FormCalcError::member(kind, "form1[0].page[0]");
    // The text is the script's own, so the translation test expects to find it unchanged.
    case FK::Thrown: return FormCalcError::thrown("stop here");
  }
  return std::nullopt;
}
#pragma GCC diagnostic pop

// The three counts are field values, rows added or removed, and objects shown, hidden or locked.
// The rows mix ones, larger counts and zeros, so singular and plural wording and left-out parts
// are met; the last row is a form that did not change.
const Changes kSomeChanges[] = {{1, 2, 0}, {2, 1, 1}, {0, 0, 3}, {0, 0, 0}};

// Opens no scope for its first checks: it relies on English being current when a test starts.
TEST(ScriptNotes, EnglishIsTheEnginesOwnText) {
  for (const RunnerNote& n : every_note()) {
    EXPECT_EQ(describe(n), n.message());
    // A note is described directly and wrapped in a console Line; both ways must give the same
    // text.
    EXPECT_EQ(describe(Line::note(n)), n.message());
  }
  // Pins one sentence literally. The loop above compares two results of the program with each
  // other, and would not notice if both were wrong in the same way.
  EXPECT_EQ(every_note()[7].message(),
            "The form's scripts were stopped: more than 2000 scripts ran; 7 more were skipped");
  for (const Changes& c : kSomeChanges) EXPECT_EQ(describe(c), c.describe());
  const auto warning = folium_engine::OpenWarning::scripts_changed({1, 2, 0}).warning();
  EXPECT_EQ(describe(warning),
            "This form's scripts changed it on opening (1 field value, 2 added or removed rows); "
            "saving keeps those changes");
  // A script's own words are shown as they are, in every language.
  LanguageScope scope("pt-br");
  // A Line built from plain text must skip the filling of templates: "{n}" looks like a
  // placeholder but belongs to the script.
  EXPECT_EQ(describe(Line("Total: 12 {n}")), "Total: 12 {n}");
}

TEST(ScriptNotes, EveryNoteIsTranslatedInEveryLanguage) {
  // Starts at 1 because entry 0 is English, where the shown text equals message() and the
  // EXPECT_NE below would fail.
  for (std::size_t i = 1; i < folium_ui::i18n::LANGUAGES.size(); ++i) {
    const auto code = folium_ui::i18n::LANGUAGES[i].code;
    LanguageScope scope(code);
    for (const RunnerNote& n : every_note()) {
      const std::string shown = describe(Line::note(n));
      EXPECT_NE(shown, n.message()) << code << ": " << shown;
      // A brace left in the text means that a translation names a placeholder the note does not
      // fill.
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << shown;
      // The reason is read for Stopped notes alone. Comparing whole sentences is not enough for
      // them: a translated frame around an English reason would still differ from message().
      if (n.kind() == K::Stopped) {
        EXPECT_EQ(shown.find(n.reason()->message()), std::string::npos)
            << code << ": the reason is translated too: " << shown;
      }
    }
    for (const auto& [n, inner] : nested_notes()) {
      const std::string shown = describe(Line::note(n));
      // Searches for the carried error's English inside the sentence, since a translated frame
      // could hide it from a comparison of whole texts.
      EXPECT_EQ(shown.find(inner), std::string::npos)
          << code << ": what it carries is translated too: " << shown;
    }
    for (const Changes& c : kSomeChanges) {
      const std::string shown = describe(c);
      // With nothing changed there is nothing to say in any language, so the result is empty and
      // the comparison with the English is skipped.
      if (c.empty()) {
        EXPECT_EQ(shown, "") << code;
        continue;
      }
      EXPECT_NE(shown, c.describe()) << code;
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << shown;
    }
  }
}

TEST(ScriptNotes, AScriptsFailuresAndNotesHaveTemplatesAndAreSaidInEveryLanguage) {
  // The helper takes the sample function itself and calls it for the kinds it wants, which is why
  // the functions return an optional rather than fail on an unknown number.
  folium_testing::expect_error_table<ScriptError>(script_error_sample);
  folium_testing::expect_error_table<ScriptNote>(script_note_sample);
  for (std::size_t i = 1; i < folium_ui::i18n::LANGUAGES.size(); ++i) {
    const auto code = folium_ui::i18n::LANGUAGES[i].code;
    LanguageScope scope(code);
    // Walks the template table and casts each index to a kind, so the enumerators must run from 0
    // without gaps, in step with the templates. The same holds for the two later loops of this
    // sort.
    for (unsigned u = 0; u < folium_js::kScriptErrorTemplates.size(); ++u) {
      const ScriptError error = *script_error_sample(static_cast<ScriptErrorKind>(u));
      // The place and event, "f[0]" and "exit", are not translated. The checks therefore look for
      // the error's message within the line instead of comparing whole lines.
      const std::string shown = describe(Line::note(RunnerNote::script_failed("f[0]", "exit", error)));
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << shown;
      // The engine's own words are shown as they came; every other kind is translated.
      if (error.kind() == ScriptErrorKind::Failed)
        EXPECT_NE(shown.find("TypeError: total is undefined"), std::string::npos) << code;
      else
        EXPECT_EQ(shown.find(error.message()), std::string::npos) << code << ": " << shown;
    }
    for (unsigned u = 0; u < folium_js::kScriptNoteTemplates.size(); ++u) {
      const ScriptNote note = *script_note_sample(static_cast<ScriptNoteKind>(u));
      const std::string shown = describe(Line::note(RunnerNote::script_noted("f[0]", "exit", note)));
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << shown;
      // For a note no kind is exempt: the English may not appear for any of them, unlike the
      // Failed error above.
      EXPECT_EQ(shown.find(note.message()), std::string::npos) << code << ": " << shown;
    }
  }
}

TEST(ScriptNotes, AScriptsFailuresAndTheFormsScriptsAsAWholeReadInPortuguese) {
  LanguageScope scope("pt-br");
  // Full sentences, to catch what the search for leftover English cannot: wrong words, order or
  // numbers. A note about one script begins with its path and event; one about the form's scripts
  // as a whole has no such prefix.
  const struct {
    RunnerNote note;
    const char* shown;
  } cases[] = {
      {RunnerNote::script_failed("form1[0].total[0]", "calculate",
                                 ScriptError::timed(ScriptErrorKind::Abandoned, "1.0")),
       "form1[0].total[0] (calculate): o script foi executado por mais de 1.0 s e foi abandonado"},
      {RunnerNote::script_failed("form1[0].total[0]", "exit",
                                 ScriptError::failed("TypeError: total is undefined")),
       "form1[0].total[0] (exit): TypeError: total is undefined"},
      {RunnerNote::script_noted("form1[0].go[0]", "click",
                                ScriptNote::of(ScriptNoteKind::ConsoleLeftOut, 1000, 3)),
       "form1[0].go[0] (click): o script imprimiu mais de 1000 linhas no console; mais 3 foram "
       "deixadas de fora"},
      {RunnerNote::failed(K::FailedOnEdit,
                          folium_feature::AnyError(folium_feature::Fault::threw("std::bad_alloc"))),
       "os scripts do formulário falharam inesperadamente (std::bad_alloc)"},
      // A lower library's refusal that stopped the scripts is said by its own kind.
      {RunnerNote::failed(K::NotRun, folium_feature::AnyError(folium_xfa::XfaError::not_xfa())),
       "Não foi possível executar os scripts do formulário: o documento não é um formulário XFA"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(Line::note(c.note)), c.shown);
}

// A FormCalc error reaches the console through three layers: it is held by a ScriptError, that by
// a RunnerNote, and that by a Line. The test describes the outermost and expects the innermost to
// be translated.
TEST(ScriptNotes, FormCalcErrorsHaveTemplatesAndAreSaidInEveryLanguage) {
  folium_testing::expect_error_table<FormCalcError>(formcalc_sample);
  for (std::size_t i = 1; i < folium_ui::i18n::LANGUAGES.size(); ++i) {
    const auto code = folium_ui::i18n::LANGUAGES[i].code;
    LanguageScope scope(code);
    for (unsigned u = 0; u < folium_js::formcalc::kFormCalcTemplates.size(); ++u) {
      const FormCalcError error = *formcalc_sample(static_cast<FK>(u));
      // ScriptError::failed takes a typed error here and plain text elsewhere. Both have the kind
      // Failed, but the typed one can still be translated, while plain text is shown as it came.
      const std::string shown = describe(
          Line::note(RunnerNote::script_failed("f[0]", "exit", ScriptError::failed(error))));
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << shown;
      // What the script threw is its own words; every other kind is translated.
      if (error.kind() == FK::Thrown)
        EXPECT_NE(shown.find("stop here"), std::string::npos) << code << ": " << shown;
      else
        EXPECT_EQ(shown.find(error.message()), std::string::npos) << code << ": " << shown;
    }
  }
}

// Scripts run through the interpreter fail with its errors, which keep their English for
// logs and probes and reach the script output in the user's language, the script's names
// and words as they are.
TEST(ScriptNotes, FormCalcErrorsOfARunReadInPortuguese) {
  using folium_js::xfa::XfaNode;
  // The smallest form the scripts need: one numeric field inside one subform. The field is filled
  // in first because the subform receives a copy of it; a later change to total would not reach
  // the form.
  XfaNode total;
  total.kind = static_cast<std::uint8_t>(folium_js::xfa::NodeKind::Field);
  total.name = "Total";
  // This path is also the target of the event and the place named in the note, so the three must
  // stay the same.
  total.som = "form1[0].Total[0]";
  total.numeric = true;
  XfaNode form;
  form.kind = static_cast<std::uint8_t>(folium_js::xfa::NodeKind::Subform);
  form.name = "form1";
  form.som = "form1[0]";
  form.children = {total};
  // Tight limits let the "while (1)" case end quickly with the error about looping, instead of
  // running on.
  const folium_js::formcalc::Limits few_loops{std::chrono::seconds(10), 50, 64};
  const struct {
    const char* source;
    const char* english;
    const char* shown;
  } cases[] = {
      {"Total = 1 +", "line 1: unexpected end of line",
       "form1[0].Total[0] (calculate): linha 1: fim de linha inesperado"},
      {"var x = 1\nfor i = 1 to 3 do x = i endfor", "line 2: expected upto or downto",
       "form1[0].Total[0] (calculate): linha 2: esperava-se upto ou downto"},
      {"Total = 10 / (Total - Total)", "division by zero",
       "form1[0].Total[0] (calculate): divis\u00e3o por zero"},
      {"Rate(0, 100, 12)", "Rate needs positive arguments",
       "form1[0].Total[0] (calculate): Rate precisa de argumentos positivos"},
      {"while (1) do endwhile", "the script looped too many times",
       "form1[0].Total[0] (calculate): o script repetiu la\u00e7os vezes demais"},
      {"Totals + 1", "unknown name Totals",
       "form1[0].Total[0] (calculate): nome desconhecido Totals"},
      {"throw \"Total {n} errado\"", "Total {n} errado",
       "form1[0].Total[0] (calculate): Total {n} errado"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const folium_js::xfa::XfaEvent event{"calculate", "form1[0].Total[0]", "", ""};
    const auto out = folium_js::formcalc::run(c.source, form, event, few_loops);
    // ASSERT rather than EXPECT, because the lines below dereference the error.
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->message(), c.english);
    // Built once, before either scope opens, and then described in both languages: the language is
    // chosen when a note is described, not when it is made.
    const RunnerNote note = RunnerNote::script_failed("form1[0].Total[0]", "calculate", *out.error);
    {
      // The inner block ends the English scope before the Portuguese one opens.
      LanguageScope english("en");
      EXPECT_EQ(describe(Line::note(note)),
                std::string("form1[0].Total[0] (calculate): ") + c.english);
    }
    LanguageScope scope("pt-br");
    EXPECT_EQ(describe(Line::note(note)), c.shown);
  }
}

// What stopped an event's scripts is the lower library's error, said by its own kind.
TEST(ScriptNotes, WhatStoppedAnEventsScriptsReadsInPortuguese) {
  // Three wrappers surround the XFA error: AnyError, a held Reason and an EditError. describe must
  // look through them to the kind inside.
  const auto stopped = folium_engine::EditError::failed(folium_engine::Reason::held(
      folium_feature::AnyError(folium_xfa::XfaError::not_xfa())));
  // In English the result is exactly the inner error's message, so the wrappers may add no words
  // of their own.
  EXPECT_EQ(describe(stopped), folium_xfa::XfaError::not_xfa().message());
  LanguageScope scope("pt-br");
  EXPECT_EQ(describe(stopped), "o documento n\u00e3o \u00e9 um formul\u00e1rio XFA");
}

// A button's form script that failed comes back with the runner's note: the console says
// it in the user's language, a JavaScript engine's words as they are.
TEST(ScriptNotes, AButtonsFailedFormScriptIsSaidInTheConsoleTranslated) {
  LanguageScope scope("pt-br");
  // Stands in for the program's services; the test sets what a script run answers and reads back
  // what the console made of it.
  folium_ui::fakes::FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::ScriptConsole scripts(services);
  const RunnerNote note = RunnerNote::script_failed(
      "form1[0].go[0]", "click", ScriptError::failed(FormCalcError::of(FK::DivisionByZero)));
  folium_js::Outcome failed;
  // The outcome carries the failure twice: as English text, and as a typed note that can be
  // translated. The console must prefer the note, since the expected first line is Portuguese
  // although error holds English.
  failed.error = note.message();
  failed.error_note = folium_feature::AnyError(note);
  fake.script_outcome = failed;
  scripts.run_button(folium_engine::DocId{3}, "go", "");
  // No note is set this time, so the console has the text alone and shows it unchanged after the
  // translated "Erro: ".
  folium_js::Outcome thrown;
  thrown.error = "TypeError: total is undefined";
  fake.script_outcome = thrown;
  scripts.run_button(folium_engine::DocId{3}, "go", "");
  // The two runs add to one output, in the order they were made.
  EXPECT_EQ(scripts.console.output,
            (std::vector<std::string>{"Erro: form1[0].go[0] (click): divis\u00e3o por zero",
                                      "Erro: TypeError: total is undefined"}));
}

TEST(ScriptNotes, CountsTakeTheirLanguagesPluralForms) {
  // The cases pick counts that need different forms. In Russian 1, 3 and 5 take forms 0, 1 and 2
  // within one sentence, and 21 takes form 0 again, like 1. Each count chooses its form
  // separately, and a count of zero drops its part: Japanese {1, 0, 2} says nothing of rows.
  struct Case {
    const char* code;
    Changes changes;
    const char* shown;
  } cases[] = {
      {"pt-br", {1, 2, 0}, "1 valor de campo, 2 linhas adicionadas ou removidas"},
      {"ru", {1, 3, 5},
       "1 значение поля, 3 добавленные или удалённые строки, 5 показанных, скрытых или "
       "заблокированных объектов"},
      {"ru", {21, 0, 0}, "21 значение поля"},
      {"pl", {2, 5, 0}, "2 wartości pól, 5 dodanych lub usuniętych wierszy"},
      {"ja", {1, 0, 2}, "フィールド値 1 件、表示、非表示、またはロックされたオブジェクト 2 件"},
  };
  for (const auto& c : cases) {
    LanguageScope scope(c.code);
    EXPECT_EQ(describe(c.changes), c.shown) << c.code;
  }
  LanguageScope scope("ru");
  // The count governs more than the noun: with 1 skipped, the Russian verb is singular too.
  EXPECT_EQ(describe(RunnerNote::stopped(StopReason::of(R::TooLong), 1)),
            "Сценарии формы остановлены: один выполнялся слишком долго; пропущен ещё 1");
  // 3 takes form 1 of the Russian rule, hence "сообщения".
  EXPECT_EQ(describe(RunnerNote::counted(K::TooMuchOutput, 3)),
            "Сценарии формы вывели слишком много; пропущено ещё 3 сообщения");
}

TEST(ScriptNotes, TheOpeningNoticeAndTheConsoleSayThemTranslated) {
  LanguageScope scope("pt-br");
  // The description of the changes is placed inside the warning's sentence, so both have to be
  // translated. {2, 0, 1} gives a plural, a dropped part and a singular.
  EXPECT_EQ(describe(folium_engine::OpenWarning::scripts_changed({2, 0, 1}).warning()),
            "Os scripts deste formulário o alteraram ao abrir (2 valores de campo, 1 objeto "
            "mostrado, oculto ou bloqueado); salvar mantém essas alterações");

  folium_ui::fakes::FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::ScriptConsole scripts(services);
  // One output mixes the program's notes with a script's own line. The plain string becomes a Line
  // without a note and so stays as printed.
  folium_engine::js::JsOutput output;
  output.console.push_back(
      Line::note(RunnerNote::click_only(K::ClickPrint, "form1[0].qty[0]", "change")));
  output.console.push_back("printed by the form");
  output.errors.push_back(Line::note(RunnerNote::stopped(StopReason::of(R::TooMany, 2000), 2)));
  // The output is moved into the call and must not be used after it.
  scripts.handle(folium_engine::DocId{3}, std::move(output), folium_ui::js_ui::RunBy::Document);
  // Printed lines come first, then errors, which get the translated prefix; the order within the
  // output is kept.
  EXPECT_EQ(scripts.console.output,
            (std::vector<std::string>{
                "form1[0].qty[0] (change): um script só pode imprimir quando um botão é clicado; "
                "ignorado",
                "printed by the form",
                "Erro: Os scripts do formulário foram interrompidos: mais de 2000 scripts foram "
                "executados; mais 2 foram ignorados"}));

  // The alert of a value the form's validation refused is the program's: translated; a
  // script's own alert stays as the form wrote it.
  for (const bool own : {false, true}) {
    // Made anew in each pass, as the call below moves it away.
    folium_engine::js::JsOutput alerts;
    alerts.messages.push_back(own ? Line("Total: {n} errado")
                                  : Line::note(RunnerNote::not_valid("Total")));
    scripts.handle(folium_engine::DocId{3}, std::move(alerts), folium_ui::js_ui::RunBy::Document);
    // Guards back(), which has no meaning on an empty list. In the second pass the first notice is
    // still a possible answer, so it is the comparison of texts that shows a new one arrived.
    ASSERT_FALSE(fake.notices.empty());
    EXPECT_EQ(fake.notices.back(),
              own ? "Total: {n} errado" : "Total: o valor n\u00e3o \u00e9 v\u00e1lido");
  }
}

}  // namespace script_notes_test
