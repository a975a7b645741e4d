#pragma once
// An XFA form in a document of its own, as the session keeps one open, for the tests that
// run its scripts and events without a session.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_runner.hpp"
#include "folium/forms/forms.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine::test {

// Whether the form is laid out into its document and drawn, or left as the file has it.
enum class Layout { LaidOut, AsWritten };

// The document of `pdf`, with its form laid out and drawn unless asked otherwise, the form's
// template, and what the runners over it share. Each step that fails says so.
struct OpenedForm {
  folium_cos::document::Document doc;
  std::shared_ptr<const folium_xfa::model::Template> form;
  js::JsOutput output;
  xfa::RunnerShared shared{output, 1, std::nullopt, false};

  explicit OpenedForm(const std::string& pdf, Layout layout = Layout::LaidOut) {
    auto opened = folium_cos::document::Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
    EXPECT_TRUE(opened.has_value());
    doc = std::move(*opened);
    if (layout == Layout::LaidOut) {
      const auto laid = folium_xfa::render_into(doc);
      EXPECT_TRUE(laid.has_value()) << laid.error().message();
      EXPECT_TRUE(xfa_redraw(doc).has_value());
    }
    auto parsed = folium_xfa::script::template_of(doc);
    EXPECT_TRUE(parsed.has_value());
    form = std::make_shared<const folium_xfa::model::Template>(std::move(*parsed));
  }
  // `shared` holds on to `output`: a copy would point at the original's.
  OpenedForm(const OpenedForm&) = delete;
  OpenedForm& operator=(const OpenedForm&) = delete;

  // The values of the field named `name` in full, after saying so when there is none.
  std::vector<std::string> field_value(const std::string& name) const {
    for (const auto& f : folium_forms::fields_with_adopted(doc).list)
      if (f.name == name) return f.value;
    ADD_FAILURE() << "no field " << name;
    return {};
  }
  // The text of the form's data at `som`; "<none>" without data, "<missing>" without it there.
  std::string data_at(const std::string& som) const {
    const auto tree = folium_xfa::script::data_of(doc);
    if (!tree) return "<none>";
    return std::string(
        tree->text_at(folium_xfa::data::data_path(form->root, som)).value_or("<missing>"));
  }
};

}  // namespace folium_engine::test
