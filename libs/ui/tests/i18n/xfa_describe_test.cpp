// The XFA library's errors in the user's words: every kind and every reason reads as its own
// message in English and is translated in every other language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/xfa/error.hpp"
#include "i18n_test_support.hpp"

namespace xfa_describe_test {

using folium_xfa::XfaError;
using folium_xfa::XfaReason;
using R = folium_xfa::XfaReasonKind;

// The order matters: tests below pick entries by index, [5] being TooDeep with depth 1025 and
// limit 1024, and [8] the XmlDoctype reason. A new entry placed before those shifts them, so add
// it at the end or change the indexes too.
std::vector<XfaError> every_kind() {
  // Nests the XML reason as the cause of TemplateXml, with "at" 12 as its byte position.
  // XmlTooManyNodes and XmlNoElement are built by hand in the list because they carry a limit or
  // no value instead.
  auto xml = [](R kind) {
    return XfaError::bad_template(
        XfaReason::with(R::TemplateXml, {}, XfaReason::with(kind, {{"at", "12"}})));
  };
  return {
      XfaError::refused(XfaReason::with(R::WrongDataRoot, {{"root", "fields"}, {"expected", "form1"}})),
      XfaError::cos(folium_cos::CosError::decode("stream data could not be decoded: bad")),
      XfaError::not_xfa(),
      XfaError::refused(XfaReason::of(R::PacketsTooLarge)),
      XfaError::bad_template(XfaReason::of(R::PacketsHoldNoTemplate)),
      XfaError::bad_template(XfaReason::with(R::TooDeep, {{"depth", "1025"}, {"limit", "1024"}})),
      XfaError::bad_template(XfaReason::of(R::NoTemplateElement)),
      XfaError::bad_template(XfaReason::of(R::NoRootSubform)),
      xml(R::XmlDoctype),
      XfaError::bad_template(XfaReason::with(
          R::TemplateXml, {}, XfaReason::with(R::XmlTooManyNodes, {{"limit", "2000000"}}))),
      xml(R::XmlCutOff),
      xml(R::XmlMalformed),
      xml(R::XmlMismatchedEnd),
      xml(R::XmlUnclosed),
      xml(R::XmlReference),
      XfaError::bad_template(XfaReason::with(R::TemplateXml, {}, XfaReason::of(R::XmlNoElement))),
      xml(R::XmlOutsideRoot),
  };
}

TEST(DescribeXfa, EnglishIsTheErrorsOwnMessage) {
  // Sets no language itself, so it needs the thread to be in English, which LanguageScope restores
  // after the other tests.
  for (const XfaError& e : every_kind()) EXPECT_EQ(folium_ui::i18n::describe(e), e.message());
  // Pins the literal wording with both numbers filled in, since the loop above would still pass if
  // both sides were wrong in the same way.
  EXPECT_EQ(every_kind()[5].message(),
            "the XFA template could not be read: the template nests XML elements 1025 deep, past "
            "the 1024 the reader accepts");
}

TEST(DescribeXfa, EveryKindIsTranslatedInEveryLanguage) {
  const auto all = every_kind();
  // Starts at 1 because English at index 0 would fail the inequality below.
  for (std::size_t i = 1; i < folium_ui::i18n::LANGUAGES.size(); ++i) {
    const auto code = folium_ui::i18n::LANGUAGES[i].code;
    // Lives for one pass of the loop, so English is back before the next language is set.
    i18n_test::LanguageScope scope(code);
    for (const XfaError& e : all) {
      const std::string shown = folium_ui::i18n::describe(e);
      EXPECT_NE(shown, e.message()) << code;
      // A brace left in the text means a placeholder such as {depth} was not replaced by its
      // value.
      EXPECT_EQ(shown.find('{'), std::string::npos) << code << ": " << shown;
    }
  }
}

TEST(DescribeXfa, ReadsInBrazilianPortugueseWithItsValues) {
  i18n_test::LanguageScope scope("pt-br");
  EXPECT_EQ(folium_ui::i18n::describe(XfaError::not_xfa()), "o documento não é um formulário XFA");
  EXPECT_EQ(folium_ui::i18n::describe(every_kind()[5]),
            "não foi possível ler o modelo XFA: o modelo aninha elementos XML em 1025 níveis, além "
            "dos 1024 que o leitor aceita");
  // Checks a nested reason: the error's text, the TemplateXml text and the cause follow each
  // other, joined by colons, and "at" 12 ends up as "(byte 12)".
  EXPECT_EQ(folium_ui::i18n::describe(every_kind()[8]),
            "não foi possível ler o modelo XFA: XML do modelo: uma declaração de tipo de documento "
            "não é aceita (byte 12)");
}

}  // namespace xfa_describe_test
