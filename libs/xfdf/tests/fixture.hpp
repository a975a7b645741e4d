#pragma once
// A small filled-in form built in the test, and helpers to open and rewrite documents.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/forms/forms.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace xfdf_fixture {

inline folium_cos::document::Document open(const std::string& pdf) {
  auto buffer = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
  auto doc = folium_cos::document::Document::open(buffer);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().message());
  return std::move(*doc);
}

// Fields: Name (text), Agree (check box with on state Yes), Colour (multiple-choice list
// a, b, c), Locked (read-only text), Go (push button), person.name (text under a parent),
// Pick (radio group x / y). `values` are entries put into each field dictionary by name.
struct Values {
  std::string name, agree, colour, locked, person, pick;
};

inline std::string form(const Values& v = {}) {
  const std::string w = " /Subtype /Widget /P 3 0 R /Rect [10 10 110 30]";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R "
      "12 0 R 14 0 R 15 0 R] >>",
      "<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 11 0 R 13 0 R] /DA (/Helv 0 Tf 0 g) >>",
      "<< /T (Name) /FT /Tx" + w + " " + v.name + " >>",
      "<< /T (Agree) /FT /Btn" + w + " /AP << /N << /Yes 10 0 R /Off 10 0 R >> >> " + v.agree + " >>",
      "<< /T (Colour) /FT /Ch /Ff 2097152 /Opt [(a) (b) (c)]" + w + " " + v.colour + " >>",
      "<< /T (Locked) /FT /Tx /Ff 1" + w + " " + v.locked + " >>",
      "<< /T (Go) /FT /Btn /Ff 65536" + w + " >>",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /T (person) /Kids [12 0 R] " + v.person + " >>",
      "<< /T (name) /Parent 11 0 R /FT /Tx" + w + " >>",
      "<< /T (Pick) /FT /Btn /Ff 32768 /Kids [14 0 R 15 0 R] " + v.pick + " >>",
      "<< /Parent 13 0 R" + w + " /AP << /N << /x 10 0 R /Off 10 0 R >> >> >>",
      "<< /Parent 13 0 R" + w + " /AP << /N << /y 10 0 R /Off 10 0 R >> >> >>",
  });
}

inline const folium_forms::Field* named(const std::vector<folium_forms::Field>& list,
                                        const std::string& name) {
  for (const auto& f : list)
    if (f.name == name) return &f;
  return nullptr;
}

inline std::vector<std::string> value_of(const folium_cos::document::Document& doc,
                                         const std::string& name) {
  const auto list = folium_forms::fields(doc);
  const auto* f = named(list, name);
  return f ? f->value : std::vector<std::string>{"<no such field>"};
}

inline std::string written(const folium_cos::document::Document& doc) {
  auto bytes = folium_cos::writer::write_full(doc, {});
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace xfdf_fixture
