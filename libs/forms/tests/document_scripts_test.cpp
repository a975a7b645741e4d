// The document-level scripts of the catalog's JavaScript name tree.

#include <gtest/gtest.h>

#include "folium/forms/scripting.hpp"
#include "form_fixture.hpp"

namespace {

using folium_forms::scripting::document_scripts;
using folium_forms::scripting::document_scripts_named;
using forms_fixture::one_page;
using forms_fixture::open_pdf;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The source goes into a PDF literal string unescaped, so its parentheses must balance.
std::string action(const std::string& js) { return "<< /S /JavaScript /JS (" + js + ") >>"; }

TEST(DocumentScripts, NameTreesAreListedSortedByName) {
  const struct {
    const char* name;
    std::string names;  // the catalog's /Names entry
    // The first string becomes object 5 and the next object 6, which the references in names count
    // on.
    std::vector<std::string> more;  // objects from 5 on
    // Sorted by name and, for equal names, by source: the two (s) actions z and m come back as m,
    // z. A pair without a script leaves no entry, such as (k2), whose action has no /JS, or (s)
    // with the plain string (x).
    Pairs expected;
  } cases[] = {
      {"none", "", {}, {}},
      {"b and a", "/Names << /JavaScript << /Names [(b) 5 0 R (a) 6 0 R] >> >>",
       {action("var b;"), action("var a;")}, {{"a", "var a;"}, {"b", "var b;"}}},
      {"kids, a name that is no string, a trailing key",
       "/Names << /JavaScript 5 0 R >>",
       {"<< /Kids [6 0 R 7 0 R] >>", "<< /Names [(k1) " + action("1") + " /n " + action("2") + "] >>",
        "<< /Names [(k2) << /S /JavaScript >> (k0) " + action("0") + " (lone)] >>"},
       {{"k0", "0"}, {"k1", "1"}}},
      {"the same name twice, by source", "/Names << /JavaScript << /Names [(s) (x) (s) 5 0 R (s) 6 0 R] >> >>",
       {action("z"), action("m")}, {{"s", "m"}, {"s", "z"}}},
      {"a kid that lists itself", "/Names << /JavaScript 5 0 R >>",
       {"<< /Kids [5 0 R 5 0 R] /Names [(loop) " + action("1") + "] >>"}, {}},
  };
  for (const auto& c : cases) {
    const auto doc = open_pdf(one_page("", "/Fields []", c.more, c.names));
    const auto listed = document_scripts_named(doc);
    // Object 5 names itself twice among its kids, so its one script is listed again and again. The
    // count is compared here, and the empty expected list of this case is not used.
    if (std::string(c.name) == "a kid that lists itself") {
      // Read up to the node limit, no further.
      EXPECT_EQ(listed.size(), 10'000u) << c.name;
      continue;
    }
    EXPECT_EQ(listed, c.expected) << c.name;
    // document_scripts gives the sources alone, in the order of the named list.
    std::vector<std::string> sources;
    for (const auto& [name, source] : c.expected) sources.push_back(source);
    EXPECT_EQ(document_scripts(doc), sources) << c.name;
  }
}

}  // namespace
