// Copies of one document loading on several threads at once share one cache; each
// thread must see exactly what a single thread sees.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/filters/filters.hpp>

#include <thread>

#include "document_fixtures.hpp"

namespace {

using folium_cos::document::Document;
using folium_cos::object::Object;
using namespace doc_fixtures;

// Many objects, indirect lengths, an object stream and enough objects to trigger the
// cache budget while the threads run.
std::string busy_file() {
  std::vector<Obj> objs = skeleton();
  for (std::uint32_t n = 4; n < 1400; ++n) {
    if (n % 3 == 0) {
      objs.push_back({n, 0,
                      "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\nendstream data " +
                          std::to_string(n) + "\nendstream"});
      objs.push_back(
          {n + 1, 0,
           std::to_string(std::string("endstream data ").size() + std::to_string(n).size())});
      ++n;
    } else {
      objs.push_back(
          {n, 0, "<< /N " + std::to_string(n) + " /S (text " + std::to_string(n) + ") >>"});
    }
  }
  return classic_pdf(objs, "/Root 1 0 R");
}

std::string describe(const Object& o) {
  if (auto* s = o.as_stream()) return "stream:" + std::string(s->data.view());
  if (auto* d = o.as_dict()) {
    std::string out = "dict:";
    for (const auto& [k, v] : *d)
      out += k + (v.as_string() ? "=" + v.as_string()->bytes : "") + ";";
    return out;
  }
  if (auto i = o.as_int()) return "int:" + std::to_string(*i);
  return "kind:" + std::to_string(static_cast<int>(o.kind()));
}

TEST(DocumentThreads, EightClonesLoadLikeOne) {
  std::string file = busy_file();
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(file.begin(), file.end())));
  ASSERT_TRUE(doc.has_value());
  auto numbers = doc->object_numbers();

  std::vector<std::string> expected;
  {
    auto single = Document::open(doc->source());
    for (auto n : numbers) expected.push_back(describe(*single->get(n)));
  }

  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t, copy = doc->clone()] {
      // Each thread walks the numbers from a different starting point, twice, so loads
      // race with evictions and with each other.
      std::vector<std::string> got(numbers.size());
      for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
          std::size_t k = (i + static_cast<std::size_t>(t) * 97) % numbers.size();
          got[k] = describe(*copy.get(numbers[k]));
        }
      }
      results[t] = std::move(got);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(results[t], expected) << "thread " << t;
}

}  // namespace
