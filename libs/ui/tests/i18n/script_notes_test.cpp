// What a form's scripts changed and what the XFA runner says of them, in the user's words:
// English reads as the engine's own text, every other language translates each note, the
// counts take their language's plural forms, and the opening notice and the script console
// show them so.

#include <gtest/gtest.h>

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
using folium_ui::i18n::describe;
using i18n_test::LanguageScope;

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
    case EK::Uncaught: return ScriptError::of(kind);
  }
  return std::nullopt;
}
std::optional<ScriptNote> script_note_sample(ScriptNoteKind kind) {
  using NK = ScriptNoteKind;
  switch (kind) {
    case NK::ResultCut: return ScriptNote::of(kind, 65536);
    case NK::ChangesLeftOut: return ScriptNote::of(kind, 10000, 5);
    case NK::MessagesLeftOut: return ScriptNote::of(kind, 100, 2);
    case NK::ConsoleLeftOut: return ScriptNote::of(kind, 1000, 9);
    case NK::ValuesCut: return ScriptNote::of(kind, 65536, 1);
  }
  return std::nullopt;
}
#pragma GCC diagnostic pop

const Changes kSomeChanges[] = {{1, 2, 0}, {2, 1, 1}, {0, 0, 3}, {0, 0, 0}};

TEST(ScriptNotes, EnglishIsTheEnginesOwnText) {
  for (const RunnerNote& n : every_note()) {
    EXPECT_EQ(describe(n), n.message());
    EXPECT_EQ(describe(Line::note(n)), n.message());
  }
  EXPECT_EQ(every_note()[7].message(),
            "The form's scripts were stopped: more than 2000 scripts ran; 7 more were skipped");
  for (const Changes& c : kSomeChanges) EXPECT_EQ(describe(c), c.describe());
  const auto warning = folium_engine::OpenWarning::scripts_changed({1, 2, 0}).warning();
  EXPECT_EQ(describe(warning),
            "This form's scripts changed it on opening (1 field value, 2 added or removed rows); "
            "saving keeps those changes");
  // A script's own words are shown as they are, in every language.
  LanguageScope scope("pt-br");
  EXPECT_EQ(describe(Line("Total: 12 {n}")), "Total: 12 {n}");
}

TEST(ScriptNotes, EveryNoteIsTranslatedInEveryLanguage) {
  for (std::size_t i = 1; i < folium_ui::i18n::LANGUAGES.size(); ++i) {
    const auto code = folium_ui::i18n::LANGUAGES[i].code;
    LanguageScope scope(code);
    for (const RunnerNote& n : every_note()) {
      const std::string shown = describe(Line::note(n));
      EXPECT_NE(shown, n.message()) << code << ": " << shown;
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << shown;
      if (n.kind() == K::Stopped)
        EXPECT_EQ(shown.find(n.reason()->message()), std::string::npos)
            << code << ": the reason is translated too: " << shown;
    }
    for (const auto& [n, inner] : nested_notes()) {
      const std::string shown = describe(Line::note(n));
      EXPECT_EQ(shown.find(inner), std::string::npos)
          << code << ": what it carries is translated too: " << shown;
    }
    for (const Changes& c : kSomeChanges) {
      const std::string shown = describe(c);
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
  folium_testing::expect_error_table<ScriptError>(script_error_sample);
  folium_testing::expect_error_table<ScriptNote>(script_note_sample);
  for (std::size_t i = 1; i < folium_ui::i18n::LANGUAGES.size(); ++i) {
    const auto code = folium_ui::i18n::LANGUAGES[i].code;
    LanguageScope scope(code);
    for (unsigned u = 0; u < folium_js::kScriptErrorTemplates.size(); ++u) {
      const ScriptError error = *script_error_sample(static_cast<ScriptErrorKind>(u));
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
      EXPECT_EQ(shown.find(note.message()), std::string::npos) << code << ": " << shown;
    }
  }
}

TEST(ScriptNotes, AScriptsFailuresAndTheFormsScriptsAsAWholeReadInPortuguese) {
  LanguageScope scope("pt-br");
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

TEST(ScriptNotes, CountsTakeTheirLanguagesPluralForms) {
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
  EXPECT_EQ(describe(RunnerNote::stopped(StopReason::of(R::TooLong), 1)),
            "Сценарии формы остановлены: один выполнялся слишком долго; пропущен ещё 1");
  EXPECT_EQ(describe(RunnerNote::counted(K::TooMuchOutput, 3)),
            "Сценарии формы вывели слишком много; пропущено ещё 3 сообщения");
}

TEST(ScriptNotes, TheOpeningNoticeAndTheConsoleSayThemTranslated) {
  LanguageScope scope("pt-br");
  EXPECT_EQ(describe(folium_engine::OpenWarning::scripts_changed({2, 0, 1}).warning()),
            "Os scripts deste formulário o alteraram ao abrir (2 valores de campo, 1 objeto "
            "mostrado, oculto ou bloqueado); salvar mantém essas alterações");

  folium_ui::fakes::FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::ScriptConsole scripts(services);
  folium_engine::js::JsOutput output;
  output.console.push_back(
      Line::note(RunnerNote::click_only(K::ClickPrint, "form1[0].qty[0]", "change")));
  output.console.push_back("printed by the form");
  output.errors.push_back(Line::note(RunnerNote::stopped(StopReason::of(R::TooMany, 2000), 2)));
  scripts.handle(folium_engine::DocId{3}, std::move(output), folium_ui::js_ui::RunBy::Document);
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
    folium_engine::js::JsOutput alerts;
    alerts.messages.push_back(own ? Line("Total: {n} errado")
                                  : Line::note(RunnerNote::not_valid("Total")));
    scripts.handle(folium_engine::DocId{3}, std::move(alerts), folium_ui::js_ui::RunBy::Document);
    ASSERT_FALSE(fake.notices.empty());
    EXPECT_EQ(fake.notices.back(),
              own ? "Total: {n} errado" : "Total: o valor n\u00e3o \u00e9 v\u00e1lido");
  }
}

}  // namespace script_notes_test
