// Labels: fixed texts, one-argument templates, singular and plural, and filling a
// (translated) template with the label's argument.

#include "folium/engine/label.hpp"

#include <gtest/gtest.h>

namespace {

using folium_engine::Label;
using folium_engine::plural;

TEST(Label, FixedTextIsItsOwnTemplate) {
  const Label l = Label::of("Add bookmark");
  EXPECT_EQ(l.text(), "Add bookmark");
  EXPECT_EQ(l.template_text(), "Add bookmark");
  EXPECT_FALSE(l.argument());
  // Without an argument a translation comes back as it is, braces and all.
  EXPECT_EQ(l.said("Lesezeichen {x} hinzufügen"), "Lesezeichen {x} hinzufügen");
}

TEST(Label, TemplateIsFilledAtOnceAndKeptForTranslation) {
  const Label l = Label::with("Change {key}", "Producer");
  EXPECT_EQ(l.text(), "Change Producer");
  EXPECT_EQ(l.template_text(), "Change {key}");
  EXPECT_EQ(l.argument(), "Producer");
  std::ostringstream shown;
  shown << l;
  EXPECT_EQ(shown.str(), "Change Producer");
}

TEST(Label, SaidFillsTheFirstPlaceholderWhateverItsName) {
  const Label l = Label::with("Fill in {name}", "Total");
  struct Case {
    const char* tmpl;
    const char* expected;
  } cases[] = {
      {"Fill in {name}", "Fill in Total"},
      {"Remplir {nom}", "Remplir Total"},       // another placeholder name
      {"{name} ausfüllen", "Total ausfüllen"},  // at the start
      {"{a} and {b}", "Total and {b}"},         // only the first is filled
      {"{}", "Total"},                          // an empty name
      {"no braces", "no braces"},
      {"only { open", "only { open"},
      {"only } close", "only } close"},
      {"} before {", "} before {"},  // first "}" before first "{"
      {"x}{y}", "x}{y}"},            // the first "}" decides, not a later one
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(l.said(c.tmpl), c.expected) << c.tmpl;
  // An argument that itself holds braces is not filled again.
  EXPECT_EQ(Label::with("Import {name}", "{x}.csv").text(), "Import {x}.csv");
}

TEST(Label, PluralIsSingularOnlyForExactlyOne) {
  EXPECT_EQ(plural("Rotate page", "Rotate pages", 0).text(), "Rotate pages");
  EXPECT_EQ(plural("Rotate page", "Rotate pages", 1).text(), "Rotate page");
  EXPECT_EQ(plural("Rotate page", "Rotate pages", 2).text(), "Rotate pages");
  EXPECT_EQ(plural("Rotate page", "Rotate pages", UINT64_MAX).text(), "Rotate pages");
  const Label one = plural("Crop page", "Crop pages", 1);
  EXPECT_EQ(one.template_text(), "Crop page");
  EXPECT_FALSE(one.argument());
}

}  // namespace
