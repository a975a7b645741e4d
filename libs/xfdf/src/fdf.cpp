// FDF files: the writer of the whole file, and the reader of its FDF dictionary and fields.

#include <cstdio>
#include <unordered_map>

#include "folium/cos/writer.hpp"
#include "folium/forms/forms.hpp"
#include "folium/xfdf/xfdf.hpp"
#include "comments.hpp"

namespace folium_xfdf {

namespace {

using namespace folium_cos::object;
using folium_forms::FieldKind;

std::string serialized(const Object& obj) {
  folium_cos::writer::Out out;
  folium_cos::writer::serialize(obj, out);
  return std::string(out.begin(), out.end());
}

std::string field_value(const folium_forms::Field& f) {
  switch (f.kind) {
    case FieldKind::CheckBox:
    case FieldKind::Radio: {
      folium_cos::writer::Out out;
      folium_cos::writer::write_name(
          f.value.empty() ? std::string("Off") : folium_forms::name_bytes(f.value.front()), out);
      return std::string(out.begin(), out.end());
    }
    case FieldKind::List:
      if (f.value.size() > 1) {
        Array items;
        for (const auto& v : f.value) items.emplace_back(PdfString::text(v));
        return serialized(Object(std::move(items)));
      }
      [[fallthrough]];
    default: return pdf_string(f.value.empty() ? std::string() : f.value.front());
  }
}

// Field objects visited by one read of a field tree: kids arrays that name the same
// objects again and again cannot make the walk run for ever.
constexpr std::size_t MAX_FDF_VISITS = 200'000;

void walk(const Document& fdf, const Array& list, const std::string& prefix, Pairs& out,
          std::size_t depth, std::size_t& visits) {
  if (depth > MAX_FDF_DEPTH) return;
  for (const auto& item : list) {
    if (++visits > MAX_FDF_VISITS) return;
    const auto dict = fdf.dict(item);
    if (!dict) continue;
    const Object* t = dict->get("T");
    if (!t) continue;
    const auto title = fdf.resolve(*t);
    const auto* s = title->as_string();
    if (!s) continue;
    const auto part = s->to_text();
    if (prefix.size() + 1 + part.size() > MAX_NAME_BYTES) continue;
    const std::string full = prefix.empty() ? part : prefix + "." + part;
    if (const Object* v = dict->get("V")) {
      const auto value = fdf.resolve(*v);
      std::vector<std::string> texts;
      if (const auto* str = value->as_string()) texts.push_back(str->to_text());
      else if (const auto name = value->as_name()) texts.push_back(folium_forms::name_text(*name));
      else if (const auto* arr = value->as_array())
        for (const auto& e : *arr) {
          const auto element = fdf.resolve(e);
          if (const auto* es = element->as_string()) texts.push_back(es->to_text());
        }
      out.emplace_back(full, std::move(texts));
    }
    if (const Object* kids = dict->get("Kids")) {
      const auto resolved = fdf.resolve(*kids);
      if (const auto* arr = resolved->as_array()) walk(fdf, *arr, full, out, depth + 1, visits);
    }
  }
}

// The comments of every page in order, each prepared as an FDF object: page links,
// appearances, popups and attached data left out, its own references resolved one level,
// a reply's link to another exported comment renumbered, and its page index as /Page.
std::vector<Dict> fdf_comments(const Document& doc) {
  struct Kept {
    std::size_t page;
    Dict dict;
  };
  std::vector<Kept> kept;
  std::unordered_map<ObjRef, std::uint32_t> numbers;
  const auto pages = detail::page_refs(doc);
  for (std::size_t index = 0; index < pages.size(); ++index) {
    for (const auto& entry : detail::annots_of(doc, pages[index])) {
      auto d = doc.dict(entry);
      if (!d) continue;
      const auto subtype = d->name("Subtype");
      if (!subtype || !is_comment_kind(*subtype)) continue;
      if (const auto ref = entry.as_ref()) numbers[*ref] = static_cast<std::uint32_t>(kept.size() + 2);
      kept.push_back({index, std::move(*d)});
    }
  }
  std::vector<Dict> out;
  out.reserve(kept.size());
  for (auto& [page, d] : kept) {
    const auto irt = d.reference("IRT");
    for (const char* key : {"P", "AP", "Popup", "IRT", "Parent", "FS", "Sound"}) d.remove(key);
    Dict prepared;
    for (const auto& [key, value] : d) {
      if (!value.as_ref()) {
        prepared.set(key, value);
        continue;
      }
      const auto target = doc.resolve(value);
      if (!target->as_stream()) prepared.set(key, *target);
    }
    if (irt)
      if (const auto found = numbers.find(*irt); found != numbers.end())
        prepared.set("IRT", Object(ObjRef{found->second, 0}));
    prepared.set("Page", Object(static_cast<std::int64_t>(page)));
    out.push_back(std::move(prepared));
  }
  return out;
}

}  // namespace

std::string pdf_string(std::string_view text) { return serialized(Object(PdfString::text(text))); }

std::string export_fdf(const Document& doc, bool annotations, bool fields, std::string_view name) {
  std::string catalog = "<< /FDF << ";
  if (fields) {
    catalog += "/Fields [";
    for (const auto& f : folium_forms::fields_with_adopted(doc).list) {
      if (f.kind == FieldKind::PushButton || f.kind == FieldKind::Signature) continue;
      catalog += "<< /T ";
      catalog += pdf_string(f.name);
      catalog += " /V ";
      catalog += field_value(f);
      catalog += " >> ";
    }
    catalog += "] ";
  }
  std::vector<Dict> comments;
  if (annotations) {
    comments = fdf_comments(doc);
    catalog += "/Annots [";
    for (std::size_t i = 0; i < comments.size(); ++i) catalog += std::to_string(i + 2) + " 0 R ";
    catalog += "] ";
  }
  catalog += "/F ";
  catalog += pdf_string(name);
  catalog += " >> >>";

  std::string out = "%FDF-1.2\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets{out.size()};
  out += "1 0 obj\n";
  out += catalog;
  out += "\nendobj\n";
  for (std::size_t i = 0; i < comments.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 2) + " 0 obj\n";
    out += serialized(Object(std::move(comments[i])));
    out += "\nendobj\n";
  }
  const auto xref = out.size();
  char line[32];
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const auto offset : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Root 1 0 R >>\nstartxref\n";
  out += std::to_string(xref);
  out += "\n%%EOF\n";
  return out;
}

std::expected<Dict, DataError> fdf_body(const Document& fdf) {
  const Object* root = fdf.trailer.get("Root");
  if (!root || !root->as_ref()) return std::unexpected(DataError::no_root());
  const auto catalog = fdf.dict(*root);
  if (!catalog) return std::unexpected(DataError::not_form_data());
  const Object* body = catalog->get("FDF");
  if (!body) return std::unexpected(DataError::not_form_data());
  auto dict = fdf.dict(*body);
  if (!dict) return std::unexpected(DataError::not_form_data());
  return *dict;
}

void walk_fdf(const Document& fdf, const Array& list, const std::string& prefix, Pairs& out,
              std::size_t depth) {
  std::size_t visits = 0;
  walk(fdf, list, prefix, out, depth, visits);
}

}  // namespace folium_xfdf
