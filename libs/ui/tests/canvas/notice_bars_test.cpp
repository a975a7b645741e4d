// The notice band: which band and sentence apply, its buttons, the truncated sentence of
// a narrow window, and the one action a frame.

#include <gtest/gtest.h>

#include "folium/engine/document.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/notice_bars.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/xfa/warning.hpp"
#include "folium/xfa/xfa.hpp"
#include "i18n_test_support.hpp"
#include "ui_harness.hpp"

namespace {

using namespace folium_ui::canvas;
using V = NoticeSignature::Validity;
using loom_ui::gui::Role;

NoticeSignature sig(bool certification, V validity) {
  NoticeSignature s;
  s.certification = certification;
  s.validity = validity;
  s.certificate = NoticeSignature::Certificate{"Ana Lima", "Cartório", "Root CA"};
  return s;
}

TEST(NoticeChoice, SignaturesDecideBeforeEverythingButAChangedFile) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  struct Case {
    const char* name;
    std::vector<NoticeSignature> sigs;
    std::string sentence;
  };
  NoticeSignature empty_field = sig(false, V::Invalid);
  empty_field.is_signed = false;
  for (const Case& c : std::vector<Case>{
           {"valid certification, invalid approval",
            {sig(false, V::Invalid), sig(true, V::Valid)},
            "Certified by Ana Lima, Cartório, certificate issued by Root CA."},
           {"invalid certification", {sig(true, V::Invalid)}, "At least one signature is invalid."},
           {"unknown",
            {sig(false, V::Unknown), sig(false, V::Valid)},
            "At least one signature has problems."},
           {"all valid",
            {sig(false, V::Valid), empty_field},
            "Signed and all signatures are valid."},
       }) {
    NoticeFacts f;
    f.signatures = c.sigs;
    f.repaired = true;
    f.dismissed = true;  // a signed document's band ignores the dismissal
    const auto band = choose_band(f);
    ASSERT_TRUE(band) << c.name;
    EXPECT_EQ(band->kind, NoticeBand::Kind::Signature) << c.name;
    EXPECT_EQ(band->sentence, c.sentence) << c.name;
    EXPECT_FALSE(band->dismiss) << c.name;
  }
  NoticeFacts unknown_issuer;
  unknown_issuer.signatures = {sig(true, V::Valid)};
  unknown_issuer.signatures[0].certificate->issuer_common_name.clear();
  unknown_issuer.signatures[0].certificate->organisation.clear();
  EXPECT_EQ(choose_band(unknown_issuer)->sentence,
            "Certified by Ana Lima, certificate issued by an unknown issuer.");
  NoticeFacts changed;
  changed.file_changed = true;
  changed.signatures = {sig(true, V::Valid)};
  EXPECT_EQ(choose_band(changed)->kind, NoticeBand::Kind::FileChanged);
  NoticeFacts only_empty;
  only_empty.signatures = {empty_field};
  EXPECT_FALSE(choose_band(only_empty));
}

// A certification that permits no changes is told before every other signature band, in
// the user's language, and its band cannot be dismissed; only a changed file comes first.
TEST(NoticeChoice, ACertificationThatPermitsNoChangesWarnsFirst) {
  constexpr std::string_view kWarning =
      "This document is certified with no changes allowed. Any change will invalidate its "
      "certification.";
  struct Case {
    const char* name;
    bool file_changed;
    std::vector<NoticeSignature> sigs;
    NoticeBand::Kind kind;
  };
  for (const Case& c : std::vector<Case>{
           {"alone", false, {}, NoticeBand::Kind::Signature},
           {"over a valid certification", false, {sig(true, V::Valid)}, NoticeBand::Kind::Signature},
           {"over an invalid signature", false, {sig(false, V::Invalid)}, NoticeBand::Kind::Signature},
           {"under a changed file", true, {sig(true, V::Valid)}, NoticeBand::Kind::FileChanged},
       }) {
    for (const char* language : {"en", "pt-br"}) {
      SCOPED_TRACE(std::string(c.name) + " in " + language);
      i18n_test::LanguageScope scope(language);
      NoticeFacts f;
      f.no_changes_certification = true;
      f.file_changed = c.file_changed;
      f.signatures = c.sigs;
      f.dismissed = true;
      const auto band = choose_band(f);
      ASSERT_TRUE(band);
      EXPECT_EQ(band->kind, c.kind);
      if (c.kind != NoticeBand::Kind::Signature) continue;
      EXPECT_EQ(band->sentence, folium_ui::i18n::t(kWarning));
      EXPECT_EQ(band->sentence == kWarning, std::string_view(language) == "en");
      EXPECT_FALSE(band->dismiss);
    }
  }
}

// A certification for form filling and signing only is told as first as one that permits no
// changes, in its own words; a repaired signed file says that a save keeps the damage that
// other programs read.
TEST(NoticeChoice, EachCertificationLevelAndARepairedSignedFileSayTheirOwn) {
  struct Case {
    const char* name;
    bool no_changes;
    bool fill_only;
    bool repaired;
    bool signed_document;
    std::optional<std::string_view> sentence;
  };
  for (const Case& c : std::vector<Case>{
           {"no changes allowed", true, false, false, true,
            "This document is certified with no changes allowed. Any change will invalidate its "
            "certification."},
           {"form filling and signing only", false, true, false, true,
            "This document is certified for form filling and signing only. Any other change will "
            "invalidate its certification."},
           {"repaired and signed", false, false, true, true,
            "This file was damaged and has been repaired. It is signed, so saving adds to the "
            "file to keep its signatures: other programs may still read it as damaged."},
           {"repaired", false, false, true, false,
            "This file was damaged and has been repaired. Saving keeps the repaired version."},
       }) {
    for (const char* language : {"en", "pt-br"}) {
      SCOPED_TRACE(std::string(c.name) + " in " + language);
      i18n_test::LanguageScope scope(language);
      NoticeFacts f;
      f.no_changes_certification = c.no_changes;
      f.fill_only_certification = c.fill_only;
      f.repaired = c.repaired;
      f.signed_document = c.signed_document;
      const auto band = choose_band(f);
      ASSERT_TRUE(band);
      EXPECT_EQ(band->sentence, folium_ui::i18n::t(*c.sentence));
      EXPECT_EQ(band->sentence == *c.sentence, std::string_view(language) == "en");
    }
  }
}

TEST(NoticeChoice, TheGeneralBandsPriorityAndButtons) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  NoticeFacts fields;
  fields.field_count = 3;
  fields.non_button_field = true;
  auto band = choose_band(fields);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->sentence, "This document contains 3 interactive form fields.");
  EXPECT_TRUE(band->highlight_toggle && band->dismiss);
  fields.field_count = 1;
  EXPECT_EQ(choose_band(fields)->sentence, "This document contains 1 interactive form field.");
  {
    i18n_test::LanguageScope scope("pt-br");
    EXPECT_EQ(choose_band(fields)->sentence,
              "Este documento cont\u00e9m 1 campo de formul\u00e1rio interativo.");
    fields.field_count = 2;
    EXPECT_EQ(choose_band(fields)->sentence,
              "Este documento cont\u00e9m 2 campos de formul\u00e1rio interativos.");
  }
  NoticeFacts buttons;
  buttons.field_count = 2;
  EXPECT_FALSE(choose_band(buttons));
  // Restricted, with everything of the unlock mask allowed: no "Unlock…".
  NoticeFacts secured;
  secured.restricted = true;
  secured.repaired = true;
  band = choose_band(secured);
  EXPECT_EQ(band->icon, "lock");
  EXPECT_TRUE(band->security);
  EXPECT_FALSE(band->unlock);
  EXPECT_FALSE(band->details);
  secured.unlockable = true;
  EXPECT_TRUE(choose_band(secured)->unlock);
  // Scripts stopped on a restricted document: its sentence with the security buttons.
  secured.scripts_stopped = true;
  band = choose_band(secured);
  EXPECT_EQ(band->icon, "triangle-alert");
  EXPECT_TRUE(band->js_console && band->security && band->highlight_toggle);
  // An XFA layout wins over repair and fields.
  NoticeFacts xfa;
  xfa.repaired = true;
  xfa.non_button_field = true;
  xfa.xfa_layout = XfaLayout{1, 4, {"font missing", "overflow"}};
  EXPECT_EQ(choose_band(xfa)->sentence,
            "Dynamic XFA form laid out from its template: 1 page, 4 fields. font missing; "
            "overflow.");
  NoticeFacts dynamic;
  dynamic.xfa = XfaKind::Dynamic;
  EXPECT_EQ(choose_band(dynamic)->sentence,
            "This is a dynamic XFA form, which Folium can't display yet. What you see is the "
            "file's placeholder page.");
  // A form that could not be laid out says why, not that the program cannot show it.
  dynamic.xfa_failure =
      "This dynamic XFA form could not be laid out: the form lays out to more than 500 pages";
  EXPECT_EQ(choose_band(dynamic)->sentence,
            "This dynamic XFA form could not be laid out: the form lays out to more than 500 "
            "pages. What you see is the file's placeholder page.");
  NoticeFacts repaired;
  repaired.repaired = true;
  EXPECT_TRUE(choose_band(repaired)->details);
  // The first structure warning is the document's own text; dismissing hides the band.
  NoticeFacts warned;
  warned.first_warning = "100% of ##objects";
  EXPECT_EQ(choose_band(warned)->sentence, "100% of ##objects");
  warned.dismissed = true;
  EXPECT_FALSE(choose_band(warned));
}

// The document's first warning reaches the band in the user's language, the structure
// reader's own error said by its kind; a value from the file is kept as the file has it.
TEST(NoticeChoice, TheFirstWarningReadsInTheUsersLanguage) {
  using folium_render::inspect::DocWarning;
  folium_engine::Document doc(folium_render::raster::RenderPool::new_inline({}, {}));
  const DocView view;
  i18n_test::LanguageScope scope("pt-br");
  const std::pair<DocWarning, std::string> cases[] = {
      {DocWarning::structure_unreadable(folium_render::structure::StructError::missing_key("Kids")),
       "N\u00e3o foi poss\u00edvel ler parte da estrutura do documento (marcadores, "
       "coment\u00e1rios, campos): falta a chave de dicion\u00e1rio obrigat\u00f3ria \"Kids\""},
      {DocWarning::of(folium_render::inspect::DocWarningKind::LabelsTooDeep),
       "Os r\u00f3tulos de p\u00e1gina foram ignorados: a \u00e1rvore de n\u00fameros \u00e9 "
       "profunda demais; usando os n\u00fameros f\u00edsicos das p\u00e1ginas."},
      {DocWarning::inspection_crashed("{fault} %s"),
       "A inspe\u00e7\u00e3o da estrutura do documento falhou e foi ignorada: {fault} %s"},
  };
  for (const auto& [warning, sentence] : cases) {
    doc.info.warnings = {warning, DocWarning::labels_range_twice(3)};
    const auto facts = notice_facts(doc, view, {});
    ASSERT_TRUE(facts.first_warning) << sentence;
    const auto band = choose_band(facts);
    ASSERT_TRUE(band) << sentence;
    EXPECT_EQ(band->sentence, sentence);
  }
}

// A laid-out form's fields that their fonts cannot draw are said in the user's language
// after the layout's own warnings; the field's name is the file's own text, escaped and
// never looked up or filled as a template.
TEST(NoticeChoice, UndrawnFieldsOfALayoutReadInTheUsersLanguage) {
  i18n_test::LanguageScope scope("pt-br");
  NoticeFacts xfa;
  xfa.xfa_layout = XfaLayout{1, 2, {"overflow"}, {}};
  xfa.xfa_layout->undrawn.emplace_back("Nome \"{page}\"", U'\u4E2D');
  xfa.xfa_layout->undrawn.emplace_back("Say", U'\n');
  const auto band = choose_band(xfa);
  ASSERT_TRUE(band);
  const std::string expected_tail =
      " overflow; o campo de formul\u00e1rio \"Nome \\\"{page}\\\"\" cont\u00e9m \"\u4E2D\" (U+4E2D), "
      "que sua fonte n\u00e3o consegue desenhar: ele mostra ? no lugar; o campo de "
      "formul\u00e1rio \"Say\" cont\u00e9m \"\\n\" (U+000A), que sua fonte n\u00e3o consegue "
      "desenhar: ele mostra ? no lugar.";
  ASSERT_GE(band->sentence.size(), expected_tail.size());
  EXPECT_EQ(band->sentence.substr(band->sentence.size() - expected_tail.size()), expected_tail);
}

// The layout's notice of damaged saved data reads in the user's language; the others stand.
TEST(NoticeChoice, ADamagedDataNoticeReadsInTheUsersLanguage) {
  i18n_test::LanguageScope scope("pt-br");
  NoticeFacts xfa;
  xfa.xfa_layout = XfaLayout{1, 2, {"the form's saved data is damaged and was not loaded", "x"}};
  const auto band = choose_band(xfa);
  ASSERT_TRUE(band);
  const std::string tail =
      " os dados salvos do formul\u00e1rio est\u00e3o danificados e n\u00e3o foram carregados; x.";
  ASSERT_GE(band->sentence.size(), tail.size());
  EXPECT_EQ(band->sentence.substr(band->sentence.size() - tail.size()), tail);
}

// Every note of a layout reads in the user's language, its values (a field's name, a count,
// a character) kept as the form has them; words the layout did not make stay as they are.
TEST(NoticeChoice, TheLayoutsNotesReadInTheUsersLanguage) {
  i18n_test::LanguageScope scope("pt-br");
  using K = folium_xfa::LayoutWarningKind;
  const std::pair<std::string, std::string> cases[] = {
      {folium_xfa::warning_text(K::RowsCut, {{"name", "itens"}, {"count", "120"}, {"limit", "50"}}),
       "itens: os dados t\u00eam 120 linhas; s\u00f3 as primeiras 50 foram dispostas (os "
       "c\u00e1lculos veem essas)"},
      {folium_xfa::warning_text(K::BarcodeAsText),
       "campos de c\u00f3digo de barras mostram o valor como texto, n\u00e3o como barras"},
      {folium_xfa::warning_text(K::UndrawableCharacters, {{"character", "\u4E2D"}, {"code", "4E2D"}}),
       "parte do texto do formul\u00e1rio tem caracteres que as fontes padr\u00e3o n\u00e3o "
       "conseguem desenhar (o primeiro \u00e9 \"\u4E2D\" (U+4E2D)); eles aparecem como ? at\u00e9 "
       "que o Folium possa incorporar fontes para eles"},
      {folium_xfa::warning_text(K::ChoiceListCut, {{"name", "{limit}"}, {"limit", "1000"}}),
       "a lista de op\u00e7\u00f5es {limit} tem mais de 1000 itens; os demais foram deixados de fora"},
      {"a note of another version", "a note of another version"},
  };
  for (const auto& [stored, said] : cases) {
    NoticeFacts xfa;
    xfa.xfa_layout = XfaLayout{1, 2, {stored}};
    const auto band = choose_band(xfa);
    ASSERT_TRUE(band);
    const std::string tail = " " + said + ".";
    ASSERT_GE(band->sentence.size(), tail.size()) << stored;
    EXPECT_EQ(band->sentence.substr(band->sentence.size() - tail.size()), tail) << stored;
  }
}

// The facts of a document carry its XFA kind and the report of the layout it opened with; a
// layout that replaced a signed form's pages says that saving changes them.
TEST(NoticeChoice, AnXfaLayoutIsReadFromTheDocument) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  folium_engine::Document doc(folium_render::raster::RenderPool::new_inline({}, {}));
  const DocView view;
  EXPECT_EQ(notice_facts(doc, view, {}).xfa, XfaKind::None);
  doc.info.xfa = false;
  EXPECT_EQ(notice_facts(doc, view, {}).xfa, XfaKind::Static);
  doc.info.xfa = true;
  EXPECT_EQ(notice_facts(doc, view, {}).xfa, XfaKind::Dynamic);
  EXPECT_FALSE(notice_facts(doc, view, {}).xfa_layout.has_value());
  doc.xfa_report =
      std::make_shared<const folium_xfa::Report>(folium_xfa::Report{{"overflow"}, 2, 34, 5000});
  auto band = choose_band(notice_facts(doc, view, {}));
  ASSERT_TRUE(band);
  EXPECT_EQ(band->sentence,
            "Dynamic XFA form laid out from its template: 2 pages, 34 fields. overflow.");
  doc.xfa_over_signature = true;
  band = choose_band(notice_facts(doc, view, {}));
  EXPECT_EQ(band->sentence,
            "Dynamic XFA form laid out from its template: 2 pages, 34 fields. overflow. Saving "
            "will change the pages that were signed.");
  i18n_test::LanguageScope scope("pt-br");
  EXPECT_NE(choose_band(notice_facts(doc, view, {}))
                ->sentence.find("Salvar vai alterar as p\u00e1ginas que foram assinadas."),
            std::string::npos);
}

// What the form's scripts changed on opening is never hidden behind another band: the
// layout's band (or any other) shows it on a line of its own, drawn below the sentence and
// read with it; alone, it is the band's sentence.
TEST(NoticeChoice, WhatTheOpeningScriptsChangedShowsBesideAnotherNotice) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  folium_engine::Document doc(folium_render::raster::RenderPool::new_inline({}, {}));
  const DocView view;
  const std::string changed =
      "This form's scripts changed it on opening (1 field value); saving keeps those changes";
  doc.info.warnings = {folium_engine::OpenWarning::passed("font missing").warning(),
                       folium_engine::OpenWarning::scripts_changed({1, 0, 0}).warning()};
  doc.info.xfa = true;
  doc.xfa_report = std::make_shared<const folium_xfa::Report>(folium_xfa::Report{{}, 1, 2, 5000});
  const struct {
    const char* what;
    bool stopped;
    std::string sentence;
  } cases[] = {
      {"beside the layout", false, "Dynamic XFA form laid out from its template: 1 page, 2 fields."},
      {"beside stopped scripts", true,
       "This form's scripts are turned off because one ran too long. Reopen the document to run "
       "them again."},
  };
  for (const auto& c : cases) {
    doc.scripts_off = c.stopped;
    const auto band = choose_band(notice_facts(doc, view, {}));
    ASSERT_TRUE(band) << c.what;
    EXPECT_EQ(band->sentence, c.sentence) << c.what;
    EXPECT_EQ(band->more, std::vector<std::string>{changed}) << c.what;
  }
  // The only notice: it is the sentence, said once.
  NoticeFacts alone;
  alone.first_warning = changed;
  alone.scripts_changed = changed;
  EXPECT_EQ(choose_band(alone)->sentence, changed);
  EXPECT_TRUE(choose_band(alone)->more.empty());
}

// Encryption ignored as damaged has a sentence of its own, ahead of the general repair
// band and behind the security notice; its details show the repair log.
TEST(NoticeChoice, IgnoredEncryptionIsToldApartFromOtherRepairs) {
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  NoticeFacts f;
  f.repaired = true;
  f.encryption_ignored = true;
  f.non_button_field = true;
  f.field_count = 1;
  auto band = choose_band(f);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->icon, "lock-open");
  EXPECT_EQ(band->sentence,
            "This file's encryption was damaged and has been ignored: its pages are not "
            "encrypted, so it opened without a password. Saving keeps it unencrypted.");
  f.field_count = 0;
  f.non_button_field = false;
  EXPECT_TRUE(choose_band(f)->details);
  f.restricted = true;
  EXPECT_EQ(choose_band(f)->icon, "lock");
}

struct Band : ::testing::Test {
  folium_ui::testing::Harness h{{900, 400}};
  DocView view;
  folium_ui::TabNotice notice;
  std::optional<NoticeAction> action;
  float width = 900;
  double now = 1;
  void SetUp() override { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  // One frame of the band at `width`; gives the height it took.
  float frame(const NoticeBand& band) {
    float height = 0;
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      auto region = ui.child("area", {0, 0, width, 400});
      const auto drawn =
          notice_bar(region, folium_ui::theme::Tokens::get(ui.ctx()), band, view, notice);
      action = drawn.action;
      height = drawn.height;
    });
    now += 0.016;
    return height;
  }
  void click(Role role, std::string_view label) {
    folium_ui::testing::click_widget(h, role, label, [] {});
  }
};

TEST_F(Band, DetailsWinsASameFrameClickAndTheToggleFlipsTheView) {
  NoticeBand band = *choose_band([] {
    NoticeFacts f;
    f.scripts_stopped = true;
    f.repaired = true;
    return f;
  }());
  frame(band);
  frame(band);
  click(Role::Button, "Details");
  click(Role::Button, "JavaScript Console");
  click(Role::Button, "Highlight fields");
  frame(band);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->kind, NoticeAction::Kind::Details);
  EXPECT_FALSE(view.highlight_fields);
  click(Role::Button, "Highlight fields");
  frame(band);
  EXPECT_EQ(action, (NoticeAction{NoticeAction::Kind::SetHighlight, true}));
  EXPECT_TRUE(view.highlight_fields);
  frame(band);
  EXPECT_TRUE(h.ctx().registry().find(Role::Button, "Hide field highlights"));
  click(Role::Button, "Dismiss");
  frame(band);
  EXPECT_TRUE(notice.notice_dismissed);
}

TEST_F(Band, ANarrowBandCutsTheSentenceAndAWideOneWrapsIt) {
  NoticeFacts f;
  f.repaired = true;
  const NoticeBand band = *choose_band(f);
  const auto drawn_height = [&] { return frame(band); };
  width = 2000;
  drawn_height();
  EXPECT_FLOAT_EQ(drawn_height(), 42);  // one line: 28 + 2 × 7
  width = 250;                          // the buttons leave under 120 px
  EXPECT_FLOAT_EQ(drawn_height(), 42);
  width = 420;  // wrapped onto several lines
  EXPECT_GT(drawn_height(), 42);
}

TEST_F(Band, AFurtherNoticeTakesLinesOfItsOwnAndIsReadWithTheSentence) {
  NoticeFacts f;
  f.repaired = true;
  NoticeBand band = *choose_band(f);
  width = 2000;
  frame(band);
  band.more = {"This form's scripts changed it on opening (1 field value); saving keeps those "
               "changes"};
  const auto drawn = [&] { return frame(band); };
  drawn();
  EXPECT_GT(drawn(), 42);  // two lines, however wide the band
  EXPECT_TRUE(h.ctx().registry().find(Role::Group, band.sentence + "\n" + band.more[0]));
}

}  // namespace
