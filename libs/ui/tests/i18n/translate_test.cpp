/*
 * Exercises the lookups that turn English interface text into the current language: plain, by
 * context, by key name, by plural count and by menu id, then the label functions built on them.
 * Most tests set a language through LanguageScope and compare results with shipped catalogue
 * entries; one installs a small catalogue of its own. A common rule runs through the cases: text
 * without an entry comes back in English. Labels are taken apart first, so a prefix such as "Undo
 * " or "Delete " selects a template and the rest is filled in.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "folium/ui/i18n/catalog.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "i18n/plural_lookup.hpp"
#include "i18n_test_support.hpp"

namespace {

using namespace folium_ui::i18n;
using i18n_test::LanguageScope;

// Run with no scope set, so English is current. Comparing data() pointers shows that the view
// handed in is the one returned; plural results are still built, because the number has to be
// filled in.
TEST(Translate, EnglishReturnsEveryArgument) {
  const std::string_view text = "Open a file";
  EXPECT_EQ(t(text).data(), text.data());  // the same characters, not a copy
  EXPECT_EQ(tr_ctx("key", text).data(), text.data());
  EXPECT_EQ(key_name(text).data(), text.data());
  EXPECT_EQ(trn(current(), 0, "{n} page", "{n} pages"), "0 pages");
  EXPECT_EQ(trn(current(), 1, "{n} page", "{n} pages"), "1 page");
  EXPECT_EQ(command_label("Undo Add note"), "Undo Add note");
  EXPECT_EQ(command_label("Redo Change Title"), "Redo Change Title");
  EXPECT_EQ(menu_label("file.open", "Open…"), "Open…");
  EXPECT_EQ(action_label("Delete 2 fields"), "Delete 2 fields");
  EXPECT_EQ(in_sentence("Close Panel"), "close panel");
}

TEST(Translate, PlainContextAndKeyLookups) {
  LanguageScope scope("pt-br");
  using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
  const Pairs plain = {
      {"Cancel", "Cancelar"}, {"Tools", "Ferramentas"}, {"No such text", "No such text"}};
  for (const auto& [english, want] : plain) EXPECT_EQ(t(english), want) << english;
  const Pairs keys = {
      {"Space", "Espaço"},
      {"Tools", "Tools"},  // a plain entry is no key name
      {"F13", "F13"},
  };
  for (const auto& [english, want] : keys) EXPECT_EQ(key_name(english), want) << english;
  struct InContext {
    std::string_view context, english, want;
  };
  // tr_ctx tries the context first and then the plain table, while key_name above does not take
  // that second step: "Tools" becomes "Ferramentas" here but stays "Tools" as a key name.
  const std::vector<InContext> in_context = {
      {"key", "Space", "Espaço"},
      {"key", "Tools", "Ferramentas"},  // falls back to the plain table
      {"calendar date", "Cancel", "Cancelar"},
      {"calendar date", "Nothing", "Nothing"},
  };
  for (const auto& row : in_context)
    EXPECT_EQ(tr_ctx(row.context, row.english), row.want) << row.context << " / " << row.english;
}

// The language set by the scope holds for the thread that set it; a new thread starts in English.
// Text meant for the user therefore has to be translated on the thread where the language is set.
// join() comes before seen is read, so the two threads do not touch it at once.
TEST(Translate, WorkerThreadsStayEnglish) {
  LanguageScope scope("pt-br");
  std::string seen;
  std::thread([&] { seen = std::string(t("Cancel")); }).join();
  EXPECT_EQ(seen, "Cancel");
  EXPECT_EQ(t("Cancel"), "Cancelar");
}

// One pass from left to right: at each "{" the name runs to the next "}". In "{} and {{x}" the
// second name is therefore "{x", which the pair with that name fills with "Y".
TEST(Translate, FmtFillsNamedPlaceholders) {
  struct Row {
    std::string_view templ;
    std::vector<Arg> args;
    std::string want;
  };
  const std::vector<Row> rows = {
      {"Open {name} now", {{"name", "a.pdf"}}, "Open a.pdf now"},
      {"Hello {who}", {}, "Hello {who}"},                    // unknown names stay visible
      {"{x} and {y", {{"x", "1"}, {"y", "2"}}, "1 and {y"},  // a lone "{" tail is kept
      {"{n} left", {{"n", "{n}"}}, "{n} left"},              // values are not scanned again
      {"{a}{a}", {{"a", "1"}, {"a", "2"}}, "11"},            // the first pair of a name wins
      {"{} and {{x}", {{"", "E"}, {"{x", "Y"}}, "E and Y"},  // empty names and names holding "{"
      {"no braces }", {{"n", "1"}}, "no braces }"},
  };
  for (const auto& row : rows) EXPECT_EQ(fmt(row.templ, row.args), row.want) << row.templ;
}

TEST(Translate, PluralForms) {
  const auto ja = *Lang::from_code("ja");
  // Japanese has a single form, so 1 and 101 get the same word.
  for (const std::uint64_t n : {0, 1, 2, 5, 101})
    EXPECT_EQ(trn(ja, n, "{n} page", "{n} pages"), std::to_string(n) + " ページ");
  const auto pt = *Lang::from_code("pt-br");
  // Portuguese counts 0 with the singular, unlike English. With no entry for "widget" the English
  // rule applies too, which is why 0 gives "0 widgets" further down.
  EXPECT_EQ(trn(pt, 0, "{n} page", "{n} pages"), "0 página");
  EXPECT_EQ(trn(pt, 2, "{n} page", "{n} pages"), "2 páginas");
  EXPECT_EQ(trn(pt, 1, "{n} widget", "{n} widgets"), "1 widget");  // no entry: the English pair
  EXPECT_EQ(trn(pt, 0, "{n} widget", "{n} widgets"), "0 widgets");
  const auto ru = *Lang::from_code("ru");
  // Russian goes by the last digits: 21 takes the form for one, 3 the form for few, and 11 the
  // form for many although it ends in 1.
  EXPECT_EQ(trn(ru, 21, "{n} file", "{n} files"), "21 файл");
  EXPECT_EQ(trn(ru, 3, "{n} file", "{n} files"), "3 файла");
  EXPECT_EQ(trn(ru, 11, "{n} file", "{n} files"), "11 файлов");
  // The largest 64-bit count must print in full; passing it through a signed type would turn it
  // into -1.
  EXPECT_EQ(trn(pt, UINT64_MAX, "{n} page", "{n} pages"), "18446744073709551615 páginas");

  // An entry with fewer forms than the rule asks for gives its last form.
  catalog::Catalog short_entry;
  // Two forms under a rule that can ask for six. Zero picks the first and one picks the second;
  // five asks for a form past the end and is held to the last, "{n} y".
  short_entry.plural["{n} a|{n} as"] = {"{n} x", "{n} y"};
  EXPECT_EQ(detail::plural_text(short_entry, plural_arabic, 5, "{n} a", "{n} as"), "5 y");
  EXPECT_EQ(detail::plural_text(short_entry, plural_arabic, 1, "{n} a", "{n} as"), "1 y");
  EXPECT_EQ(detail::plural_text(short_entry, plural_arabic, 0, "{n} a", "{n} as"), "0 x");
  // An entry with no forms has no last form to fall back on, so the English pair is used instead.
  short_entry.plural["{n} b|{n} bs"] = {};
  EXPECT_EQ(detail::plural_text(short_entry, plural_arabic, 3, "{n} b", "{n} bs"), "3 bs");
}

// The text after a known prefix is the argument and is kept as typed, as with "a.pdf". "Change "
// is stricter: its argument must be one of the document keys and is itself translated, so "Title"
// becomes "Título". For "Delete … fields" the middle must parse as an unsigned 64-bit count. A
// leading plus is accepted, but a minus, letters, nothing at all or a number too large leave the
// whole label to a plain lookup.
TEST(Translate, ActionLabels) {
  LanguageScope scope("pt-br");
  const std::vector<std::pair<std::string_view, std::string_view>> rows = {
      {"Insert pages from a.pdf", "Inserir páginas de a.pdf"},
      {"Fill in Total", "Preencher Total"},
      {"Set the image of Photo", "Definir a imagem de Photo"},
      {"Edit script of Calc", "Editar o script de Calc"},
      {"Import data.xfdf", "Importar data.xfdf"},
      {"Change Title", "Alterar Título"},
      {"Change Producer", "Alterar Produtor"},
      {"Change Colour", "Change Colour"},  // outside the six keys: looked up whole
      {"Change Titles", "Change Titles"},
      {"Delete 1 fields", "Excluir 1 campo"},  // still routed through the plural entry
      {"Delete 3 fields", "Excluir 3 campos"},
      {"Delete +3 fields", "Excluir 3 campos"},
      {"Delete x fields", "Delete x fields"},
      {"Delete  fields", "Delete  fields"},
      {"Delete -3 fields", "Delete -3 fields"},
      {"Delete 99999999999999999999 fields", "Delete 99999999999999999999 fields"},
      {"Cancel", "Cancelar"},
  };
  for (const auto& [english, want] : rows) EXPECT_EQ(action_label(english), want) << english;
  // Opened inside the Portuguese scope and current from here on. Czech separates 3 from 5, which
  // shows that the parsed count reaches the plural rule.
  LanguageScope czech("cs");
  EXPECT_EQ(action_label("Delete 3 fields"), "Smazat 3 pole");
  EXPECT_EQ(action_label("Delete 5 fields"), "Smazat 5 polí");
}

// "Undo " and "Redo " are taken off, the rest goes through the action labels, and the result fills
// the {action} template. The bare words "Undo" and "Redo" carry no action and have plain entries
// of their own.
TEST(Translate, CommandLabels) {
  LanguageScope scope("pt-br");
  const std::vector<std::pair<std::string_view, std::string_view>> rows = {
      {"Undo Change Title", "Desfazer Alterar Título"},
      {"Redo Fill in Total", "Refazer Preencher Total"},
      {"Undo", "Desfazer"},
      {"Redo", "Refazer"},
      {"Cancel", "Cancelar"},
  };
  for (const auto& [english, want] : rows) EXPECT_EQ(command_label(english), want) << english;
  // With no entry for the id "edit.undo", the menu label is handled like a command label, down to
  // the plural inside it.
  EXPECT_EQ(menu_label("edit.undo", "Undo Delete 2 fields"), "Desfazer Excluir 2 campos");
  LanguageScope german("de");
  // The German template puts the action before the verb, so the prefix cannot simply be translated
  // and glued to the front.
  EXPECT_EQ(command_label("Undo Change Author"), "Autor ändern rückgängig machen");
}

TEST(Translate, IdEntriesWinInMenusAndUndoFallsBackWithoutTemplate) {
  // A language of our own whose catalogue has an "@id" entry and no "Undo {action}".
  static const LangInfo info{
      "xx-menu", "Test",
      "@id\tfile.open\tAbrir arquivo…\n\tOpen…\tAbrir…\n\tUndo Nothing\tDesfazer nada\n",
      plural_one_other, false};
  // Set directly because this record is not one of the shipped languages. Nothing restores the
  // language by itself, so the last line of the test has to, or later tests would run in this one.
  folium_ui::i18n::set_current(Lang(info));
  EXPECT_EQ(menu_label("file.open", "Open…"), "Abrir arquivo…");
  EXPECT_EQ(menu_label("file.open_other", "Open…"), "Abrir…");
  EXPECT_EQ(command_label("Undo Nothing"), "Desfazer nada");  // t of the whole "Undo " + action
  EXPECT_EQ(command_label("Undo Other"), "Undo Other");
  folium_ui::i18n::set_current(Lang::english());
}

// Lower-casing depends on the language: German keeps its capitals because nouns need them, while
// French and Russian are lowered, including accented and Cyrillic letters that a byte-wise ASCII
// conversion would miss.
TEST(Translate, InSentence) {
  {
    LanguageScope scope("de");
    EXPECT_EQ(in_sentence("Neues Dokument"), "Neues Dokument");
  }
  {
    LanguageScope scope("fr");
    EXPECT_EQ(in_sentence("Fermer le Panneau ÉTÉ"), "fermer le panneau été");
  }
  LanguageScope scope("ru");
  EXPECT_EQ(in_sentence("Закрыть Панель"), "закрыть панель");
}

// The words are already in reversed order within the returned string, so "{key}" precedes the
// verb. The placeholder itself stays intact, which lets action_label and trn fill it as in any
// other language.
TEST(Translate, ArabicLookupsComeInDisplayOrder) {
  LanguageScope scope("ar");
  EXPECT_EQ(t("Cancel"), "إلغاء");
  EXPECT_EQ(t("Change {key}"), "{key} تغيير");
  EXPECT_EQ(action_label("Change Title"), "العنوان تغيير");
  EXPECT_EQ(trn(current(), 5, "{n} page", "{n} pages"), "صفحات 5");
}

}  // namespace

#include "folium/ui/i18n/edit_label.hpp"

namespace {

using folium_engine::Label;

// The template and its argument arrive separately, so no prefix has to be recognised. The argument
// is inserted untranslated: "Producer" stays as it is here, whereas action_label turns "Change
// Producer" into "Alterar Produtor". The "{batch}" template is the exception, as its argument is
// looked up as plain text.
TEST(Translate, EditLabelsTranslateTheTemplateAndFillTheArgument) {
  EXPECT_EQ(edit_label(Label::with("Fill in {name}", "Total")), "Fill in Total");
  LanguageScope scope("pt-br");
  EXPECT_EQ(edit_label(Label::with("Fill in {name}", "Total")), "Preencher Total");
  EXPECT_EQ(edit_label(Label::with("Change {key}", "Producer")), "Alterar Producer");
  EXPECT_EQ(edit_label(Label::of("Cancel")), "Cancelar");
  EXPECT_EQ(edit_label(Label::of("Not translated")), "Not translated");
  // A batch action's name is translated as a whole.
  EXPECT_EQ(edit_label(Label::with("{batch}", "Document")), "Documento");
  EXPECT_EQ(edit_label(Label::with("{batch}", "My own steps")), "My own steps");
  // Without an argument there is nothing to look up, so the placeholder stays visible.
  EXPECT_EQ(edit_label(Label::of("{batch}")), "{batch}");
  // The German template puts the placeholder first.
  LanguageScope german("de");
  EXPECT_EQ(edit_label(Label::with("Import {name}", "daten.xfdf")), "daten.xfdf importieren");
}

}  // namespace
