// Writing the print-ready document: one form per placed source page, one page per sheet.

#include "folium/print/impose.hpp"

#include <cmath>
#include <map>

#include "folium/content/matrix.hpp"
#include "folium/cos/decimal.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/writer.hpp"
#include "folium/model/contents.hpp"
#include "folium/model/pages.hpp"

namespace folium_print {
namespace {

using namespace folium_cos::names;
using folium_content::Matrix;
using folium_cos::object::Null;

// The file identifiers of the session's writes are seeded with "STAMPWEL".
constexpr std::uint64_t WRITE_TAG = 0x5354414D5057454Cull;
// Bits of an annotation's /F entry. form_of goes on with an annotation when 4 is set and 2 is
// clear, so flags of 4 pass while 0 and 6 do not.
constexpr int PRINT_FLAG = 4;
constexpr int HIDDEN_FLAG = 2;

std::string line(std::string_view templ, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] == '{' && i + 1 < templ.size() && templ[i + 1] == '}' && next < values.size()) {
      out += values[next++];
      ++i;
    } else {
      out += templ[i];
    }
  }
  out += '\n';
  return out;
}

// Keeps the integers and reals and drops every other element, so a malformed array comes out
// short. Callers test the length: a /Rect of [0 0 /X 10] gives three numbers and its annotation is
// skipped.
std::vector<double> numbers(const Object* array) {
  std::vector<double> out;
  if (!array || !array->as_array()) return out;
  for (const Object& e : *array->as_array())
    if (e.kind() == Object::Kind::Integer || e.kind() == Object::Kind::Real)
      out.push_back(*e.as_f64());
  return out;
}

Array reals(std::initializer_list<double> values) {
  Array out;
  for (const double v : values) out.emplace_back(v == 0 ? 0.0 : v);
  return out;
}

// Widgets pass in every mode, and under FormFieldsOnly nothing else does. Links and pop-ups are
// turned away before the last line, which would otherwise let them print as markups.
bool subtype_prints(const Dict& annot, Content content) {
  const auto subtype = annot.name("Subtype");
  if (subtype == "Widget") return true;
  if (subtype == "Stamp")
    return content == Content::DocumentAndMarkups || content == Content::DocumentAndStamps;
  if (subtype == "Link" || subtype == "Popup") return false;
  return content == Content::DocumentAndMarkups;
}

// The normal appearance stream to draw: a reference to a stream, or the state named by
// /AS of a dictionary of states.
std::optional<ObjRef> appearance(const Document& doc, const Dict& annot) {
  const Object* ap_entry = annot.get("AP");
  if (!ap_entry) return std::nullopt;
  const auto ap = doc.resolve(*ap_entry);
  const Dict* ap_dict = ap->as_dict();
  if (!ap_dict || ap_dict->empty()) return std::nullopt;
  const Object* normal = ap_dict->get("N");
  if (!normal) return std::nullopt;
  // A reference that leads to something other than a stream is not refused here: it may point at
  // the dictionary of states, which the lines below resolve.
  if (const auto ref = normal->as_ref()) {
    const auto target = doc.get(ref->num);
    if (target && target->as_stream()) return ref;
  }
  const auto states = doc.resolve(*normal);
  const Dict* state_dict = states->as_dict();
  if (!state_dict) return std::nullopt;
  const auto state = annot.name("AS");
  if (!state) return std::nullopt;
  const Object* chosen = state_dict->get(*state);
  // The state must be held by reference, because form_of puts that reference into the form's
  // /XObject resources.
  if (!chosen || !chosen->as_ref()) return std::nullopt;
  const auto target = doc.get(chosen->as_ref()->num);
  if (!target || !target->as_stream()) return std::nullopt;
  return chosen->as_ref();
}

class Imposer {
 public:
  Imposer(Document& doc, Content content) : doc_(doc), content_(content) {}

  // Builds the form in the page's own unrotated coordinates; turning and scaling are left to the
  // matrices impose writes around each use. Page content goes first and annotation appearances
  // after it, so annotations paint on top.
  ObjRef form_of(const folium_model::Page& page) {
    const Dict& page_dict = page.dict;
    const auto crop = page.crop(doc_);

    Dict resources;
    if (const Object* r = page_dict.get("Resources")) {
      const auto held = doc_.resolve(*r);
      if (const Dict* d = held->dict_view()) resources = *d;
    }
    Dict xobjects;
    if (const Object* x = resources.get("XObject")) {
      const auto held = doc_.resolve(*x);
      if (const Dict* d = held->as_dict()) xobjects = *d;
    }

    std::string body;
    if (content_ != Content::FormFieldsOnly) {
      std::string own;
      {
        for (const Object& part : folium_model::content_parts(doc_, page_dict.get("Contents"))) {
          const auto loaded = doc_.resolve(part);
          if (!loaded) continue;
          const Stream* s = loaded->as_stream();
          if (!s) continue;
          // The page's streams share one bound, so that many streams (or one stream
          // listed many times) cannot together decode past it.
          auto bytes = s->decoded_within(folium_cos::object::MAX_DECODED - own.size());
          // A stream that does not decode, or would pass the bound with its newline, is left out
          // and the next one is tried. The running size thus stays within the bound, which keeps
          // the subtraction above from going below zero.
          if (!bytes || own.size() + bytes->size() + 1 > folium_cos::object::MAX_DECODED) continue;
          own.append(bytes->begin(), bytes->end());
          // Ends the stream's last token: without it a stream ending in "1" and one starting with
          // "0 g" would read as "10 g".
          own += '\n';
        }
      }
      if (!own.empty()) body = "q\n" + own + "\nQ\n";
    }

    std::size_t drawn = 0;
    if (const Object* annots_entry = page_dict.get("Annots")) {
      const auto annots = doc_.resolve(*annots_entry);
      if (const auto* list = annots->as_array())
        for (const Object& element : *list) {
          const auto loaded = doc_.resolve(element);
          if (!loaded) continue;
          const Dict* annot = loaded->dict_view();
          if (!annot) continue;
          const Object* flags_entry = annot->get("F");
          const std::int64_t flags = flags_entry ? flags_entry->as_int().value_or(0) : 0;
          if ((flags & PRINT_FLAG) == 0 || (flags & HIDDEN_FLAG) != 0) continue;
          if (!subtype_prints(*annot, content_)) continue;
          const Object* rect_entry = annot->get("Rect");
          const auto rect = numbers(rect_entry ? doc_.resolve(*rect_entry).get() : nullptr);
          if (rect.size() != 4) continue;
          // The corners of a /Rect may come in any order; sorting them keeps the scale below from
          // turning negative and mirroring the appearance.
          const double rx0 = std::min(rect[0], rect[2]);
          const double ry0 = std::min(rect[1], rect[3]);
          const double rx1 = std::max(rect[0], rect[2]);
          const double ry1 = std::max(rect[1], rect[3]);
          const auto ap = appearance(doc_, *annot);
          if (!ap) continue;
          const auto stream = doc_.get(ap->num);
          const Dict& ap_dict = stream->as_stream()->dict;
          const Object* bbox_entry = ap_dict.get("BBox");
          const auto bbox = numbers(bbox_entry ? doc_.resolve(*bbox_entry).get() : nullptr);
          if (bbox.size() != 4) continue;
          const Object* matrix_entry = ap_dict.get("Matrix");
          const auto m = numbers(matrix_entry ? doc_.resolve(*matrix_entry).get() : nullptr);
          const Matrix matrix =
              m.size() == 6 ? Matrix{m[0], m[1], m[2], m[3], m[4], m[5]} : Matrix{};
          // The appearance's /BBox as it lies after its own /Matrix. The Do operator applies that
          // matrix by itself, so the cm below has only to carry this upright box onto the
          // rectangle.
          const auto box = matrix.bbox({bbox[0], bbox[1], bbox[2], bbox[3]});
          const double bw = box.x1 - box.x0;
          const double bh = box.y1 - box.y0;
          // Written as a negation so that NaN is refused along with zero and negative sizes; the
          // next lines divide by both.
          if (!(bw > 0) || !(bh > 0)) continue;
          // Each axis is scaled and then shifted on its own. A box from 0 to 50 going to a
          // rectangle from 100 to 200 gives sx = 2 and tx = 100 - 0 * 2 = 100.
          const double sx = (rx1 - rx0) / bw;
          const double sy = (ry1 - ry0) / bh;
          const double tx = rx0 - box.x0 * sx;
          const double ty = ry0 - box.y0 * sy;
          const std::string name = "FLPrA" + std::to_string(drawn++);
          xobjects.set(name, Object(*ap));
          body +=
              line("q {} {} {} {} {} {} cm /{} Do Q", {n(sx), "0", "0", n(sy), n(tx), n(ty), name});
        }
    }
    if (!xobjects.empty()) resources.set("XObject", Object(std::move(xobjects)));

    Dict form;
    form.set("Type", Object::name("XObject"));
    form.set("Subtype", Object::name("Form"));
    // A form's /BBox clips what it draws, so content outside the crop box stays hidden even where
    // a placement's clip is larger.
    form.set("BBox", reals({crop.x0, crop.y0, crop.x1, crop.y1}));
    form.set("Resources", Object(std::move(resources)));
    if (const Object* group = page_dict.get("Group")) form.set("Group", *group);
    return doc_.add(Object(Stream::flate(std::move(form), body)));
  }

 private:
  Document& doc_;
  Content content_;
};

}  // namespace

// PDF has no notation for infinity or NaN, so these become 0. A small negative that trims to "-0"
// is written as 0 too.
std::string n(double value) {
  if (!std::isfinite(value)) return "0";
  std::string out = folium_cos::decimal::trimmed(value, 4);
  if (out == "-0") return "0";
  return out;
}

std::expected<std::vector<std::uint8_t>, PrintError> impose(Document doc,
                                                            const Settings& settings) {
  const std::vector<folium_model::Page> pages = folium_model::pages(doc);
  // pages, sizes and views share one index, the one Placement::page holds. layout drops selected
  // indices beyond the sizes it is given, so the lookups below stay in range.
  std::vector<PageSize> sizes;
  std::vector<Matrix> views;
  sizes.reserve(pages.size());
  views.reserve(pages.size());
  for (const auto& page : pages) {
    const auto size = page.display_size(doc);
    sizes.emplace_back(size.width, size.height);
    views.push_back(page.view_matrix(doc));
  }
  auto sheets = layout(sizes, settings);
  if (!sheets) return std::unexpected(sheets.error());

  // Reserves the page tree's object first, because each sheet names it as /Parent before the list
  // of kids is complete. The real dictionary replaces the null at the end.
  const ObjRef root = doc.add(Object(Null{}));
  Imposer imposer(doc, settings.content);
  // One form per source page, made on first use: a poster of nine tiles refers to one form nine
  // times.
  std::map<std::uint64_t, ObjRef> forms;
  Array kids;
  kids.reserve(sheets->size());
  for (const Sheet& sheet : *sheets) {
    Dict xobjects;
    std::string content;
    std::size_t counter = 0;
    for (const Placement& placed : sheet.placements) {
      auto found = forms.find(placed.page);
      if (found == forms.end())
        found = forms.emplace(placed.page, imposer.form_of(pages[placed.page])).first;
      const std::string name = "P" + std::to_string(counter++);
      xobjects.set(name, Object(found->second));
      // Brings the form from the page's own coordinates into the displayed ones in which clip is
      // measured; a view that cannot be inverted falls back to the default matrix.
      const Matrix inverse = views[placed.page].invert().value_or(Matrix{});
      const auto& m = placed.matrix;
      const auto& c = placed.clip;
      // The matrix written last acts first on the form: page to display, then display to sheet.
      // The clip stands between them, so it is read in display coordinates, and re wants a width
      // and height, hence the differences.
      content += line("q {} {} {} {} {} {} cm {} {} {} {} re W n {} {} {} {} {} {} cm /{} Do Q",
                      {n(m[0]), n(m[1]), n(m[2]), n(m[3]), n(m[4]), n(m[5]), n(c[0]), n(c[1]),
                       n(c[2] - c[0]), n(c[3] - c[1]), n(inverse.a), n(inverse.b), n(inverse.c),
                       n(inverse.d), n(inverse.e), n(inverse.f), name});
    }
    if (!sheet.borders.empty() || !sheet.marks.empty()) {
      content += "q 0 G 0.5 w\n";
      for (const Box& b : sheet.borders)
        content += line("{} {} {} {} re S", {n(b[0]), n(b[1]), n(b[2] - b[0]), n(b[3] - b[1])});
      for (const Segment& s : sheet.marks)
        content += line("{} {} m {} {} l S", {n(s[0]), n(s[1]), n(s[2]), n(s[3])});
      content += "Q\n";
    }
    const ObjRef contents = doc.add(Object(Stream::flate(Dict{}, content)));
    Dict resources;
    resources.set("XObject", Object(std::move(xobjects)));
    Dict page;
    page.set("Type", Object::name("Page"));
    page.set("Parent", Object(root));
    page.set("MediaBox",
             Object(Array{Object(0.0), Object(0.0), Object(sheet.width == 0 ? 0.0 : sheet.width),
                          Object(sheet.height == 0 ? 0.0 : sheet.height)}));
    page.set("Resources", Object(std::move(resources)));
    page.set("Contents", Object(contents));
    kids.emplace_back(doc.add(Object(std::move(page))));
  }

  Dict tree;
  tree.set("Type", Object::name("Pages"));
  // Must come before the next statement, which moves kids away and would leave nothing to count.
  tree.set("Count", Object(static_cast<std::int64_t>(kids.size())));
  tree.set("Kids", Object(std::move(kids)));
  doc.set(root.num, root.gen, Object(std::move(tree)));

  // Carries over none of the source catalog's other entries. Form fields still show, because their
  // appearances are already drawn into the page forms.
  Dict catalog;
  catalog.set("Type", Object::name("Catalog"));
  catalog.set("Pages", Object(root));
  const ObjRef catalog_ref = doc.add(Object(std::move(catalog)));
  doc.trailer.set("Root", Object(catalog_ref));
  doc.trailer.remove("Info");
  if (doc.trailer.contains("Encrypt")) doc.remove_encryption();

  folium_cos::writer::WriteOptions options;
  options.mod_date = std::nullopt;
  options.tag = WRITE_TAG;
  auto bytes = folium_cos::writer::write_full(doc, options);
  if (!bytes) return std::unexpected(PrintError::Cos{bytes.error()});
  return std::move(*bytes);
}

}  // namespace folium_print
