#pragma once
// An XML snippet read for the readers' tests; the text lives as long as its tree.

#include <gtest/gtest.h>

#include <string>

#include "src/xml.hpp"

struct Snippet {
  explicit Snippet(std::string source) : text(std::move(source)) {
    auto parsed = folium_xfa::xml::Document::parse(text, 2000000);
    EXPECT_TRUE(parsed.has_value()) << text;
    if (parsed) doc = std::move(*parsed);
  }
  Snippet(const Snippet&) = delete;
  Snippet& operator=(const Snippet&) = delete;

  folium_xfa::xml::Node root() const { return doc.root(); }

  std::string text;
  folium_xfa::xml::Document doc;
};
