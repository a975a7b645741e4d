// What the form probe's XFA tests read back from a saved form: its datasets packet, as
// mutool shows it, and one value of its data, as pugixml reads it.
#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "folium/testing/tools.hpp"

namespace form_probe_tests {

// The datasets packet, the XFA array's fourth element (mutool counts from 1), decoded.
inline std::string saved_datasets(const std::string& file) {
  const auto shown =
      folium_testing::run_tool({"mutool", "show", "-b", file, "trailer/Root/AcroForm/XFA/4"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  return shown.out;
}

// The text of the data element `name` below form1 in `xml`.
inline std::string data_value(const std::string& xml, const std::string& name) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str())) << xml.substr(0, 200);
  return doc.select_node(("//*[local-name()='form1']/" + name).c_str()).node().text().get();
}

}  // namespace form_probe_tests
