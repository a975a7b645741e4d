#pragma once
// Small PDF files assembled byte by byte for the document tests: the offsets in
// the tables are computed from the bytes written, so a test can break exactly one
// thing (an offset, a /Prev, the startxref) and keep the rest honest.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "folium/testing/pdf_writer.hpp"

namespace doc_fixtures {

// One indirect object: its number, generation and the text between "obj" and "endobj".
struct Obj {
  uint32_t num;
  uint16_t gen = 0;
  std::string body;
};

// A stream body with a correct direct /Length.
inline std::string stream_body(const std::string& dict_inner, const std::string& data) {
  return folium_testing::stream_object(data, dict_inner + " ");
}

// Appends objects to `out` and records their offsets (relative to `base`).
inline std::map<uint32_t, std::pair<uint64_t, uint16_t>> put_objects(std::string& out,
                                                                     const std::vector<Obj>& objs,
                                                                     size_t base = 0) {
  std::map<uint32_t, std::pair<uint64_t, uint16_t>> offsets;
  for (const auto& o : objs) {
    offsets[o.num] = {out.size() - base, o.gen};
    out += std::to_string(o.num) + " " + std::to_string(o.gen) + " obj\n" + o.body + "\nendobj\n";
  }
  return offsets;
}

inline std::string pad10(uint64_t v) {
  std::string s = std::to_string(v);
  return std::string(s.size() < 10 ? 10 - s.size() : 0, '0') + s;
}

// A classic table with one subsection per run of consecutive numbers; entry 0 is free
// when `with_zero` is set.
inline std::string classic_table(const std::map<uint32_t, std::pair<uint64_t, uint16_t>>& offs,
                                 bool with_zero) {
  std::map<uint32_t, std::string> rows;
  if (with_zero) rows[0] = "0000000000 65535 f \n";
  for (auto& [n, og] : offs) {
    std::string g = std::to_string(og.second);
    rows[n] = pad10(og.first) + " " + std::string(5 - g.size(), '0') + g + " n \n";
  }
  std::string out = "xref\n";
  auto it = rows.begin();
  while (it != rows.end()) {
    auto run_end = it;
    uint32_t start = it->first, count = 0;
    while (run_end != rows.end() && run_end->first == start + count) {
      ++run_end;
      ++count;
    }
    out += std::to_string(start) + " " + std::to_string(count) + "\n";
    for (; it != run_end; ++it) out += it->second;
  }
  return out;
}

// Appends `objs`, a classic table of just them (with the free entry 0 when `with_zero` is
// set) and a trailer whose /Size is one past the highest number, followed by `trailer_inner`.
inline void put_classic_section(std::string& out, const std::vector<Obj>& objs, bool with_zero,
                                const std::string& trailer_inner) {
  auto offs = put_objects(out, objs);
  uint32_t size = 1;
  for (auto& [n, og] : offs) size = std::max(size, n + 1);
  size_t xref_at = out.size();
  out += classic_table(offs, with_zero);
  out += "trailer\n<< /Size " + std::to_string(size) + " " + trailer_inner + " >>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
}

// A complete one-revision file with a classic table. `trailer_inner` is placed inside
// the trailer dictionary after /Size.
inline std::string classic_pdf(const std::vector<Obj>& objs, const std::string& trailer_inner,
                               const std::string& header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n") {
  std::string out = header;
  put_classic_section(out, objs, true, trailer_inner);
  return out;
}

// An incremental update appended to `base`: new objects, a table of just them and a
// trailer with /Prev.
inline std::string append_update(const std::string& base, const std::vector<Obj>& objs,
                                 uint64_t prev, const std::string& trailer_inner) {
  std::string out = base;
  put_classic_section(out, objs, false, "/Prev " + std::to_string(prev) + " " + trailer_inner);
  return out;
}

// The offset named by the last startxref of a file.
inline uint64_t startxref_of(const std::string& pdf) {
  size_t at = pdf.rfind("startxref");
  return std::stoull(pdf.substr(at + 9));
}

// The usual three-object skeleton: catalog 1, pages 2, one page 3.
inline std::vector<Obj> skeleton() {
  return {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}};
}

// A one-revision file whose section is a cross-reference stream (/W [1 4 2]). `members`
// are stored in object streams of `per_stream` members each, numbered after the others.
inline std::string stream_form_pdf(const std::vector<Obj>& objs, const std::vector<Obj>& members,
                                   std::size_t per_stream, const std::string& trailer_inner) {
  std::string out = "%PDF-1.5\n";
  struct Row {
    int type;
    uint64_t f2;
    uint32_t f3;
  };
  std::map<uint32_t, Row> rows;
  auto offs = put_objects(out, objs);
  uint32_t next = 1;
  for (auto& [n, og] : offs) rows[n] = {1, og.first, og.second}, next = std::max(next, n + 1);
  for (auto& m : members) next = std::max(next, m.num + 1);
  for (size_t at = 0; at < members.size(); at += per_stream) {
    std::string header, data;
    for (size_t i = at; i < std::min(members.size(), at + per_stream); ++i) {
      header += std::to_string(members[i].num) + " " + std::to_string(data.size()) + " ";
      data += members[i].body + "\n";
      rows[members[i].num] = {2, next, static_cast<uint32_t>(i - at)};
    }
    rows[next] = {1, out.size(), 0};
    out += std::to_string(next) + " 0 obj\n" +
           stream_body("/Type /ObjStm /N " +
                           std::to_string(std::min(per_stream, members.size() - at)) + " /First " +
                           std::to_string(header.size()),
                       header + data) +
           "\nendobj\n";
    ++next;
  }
  uint32_t xref_num = next;
  rows[xref_num] = {1, out.size(), 0};
  std::string data;
  std::string index;
  for (auto& [n, r] : rows) {
    index += std::to_string(n) + " 1 ";
    data.push_back(static_cast<char>(r.type));
    for (int sh = 24; sh >= 0; sh -= 8) data.push_back(static_cast<char>((r.f2 >> sh) & 255));
    data.push_back(static_cast<char>((r.f3 >> 8) & 255));
    data.push_back(static_cast<char>(r.f3 & 255));
  }
  size_t at = out.size();
  out += std::to_string(xref_num) + " 0 obj\n" +
         stream_body("/Type /XRef /W [1 4 2] /Size " + std::to_string(xref_num + 1) + " /Index [" +
                         index + "] " + trailer_inner,
                     data) +
         "\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return out;
}

}  // namespace doc_fixtures
