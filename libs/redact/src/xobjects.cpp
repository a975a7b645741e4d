// Inline images, image XObjects and form XObjects under redaction marks: removed whole,
// pixel-cleared into a copy, or (forms) walked and, when anything inside changed, copied
// under a new name. The objects the page had are never changed: other pages and other
// uses of a form keep what they draw.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "folium/redact/image.hpp"
#include "folium/redact/tags.hpp"
#include "level.hpp"

namespace folium_redact::interp {

using folium_cos::object::Array;
using folium_cos::object::Stream;

namespace {

// An image is painted into the unit square of its own space, so this square put through the CTM
// gives its box on the page: the matrix 200 0 0 100 50 60 gives 50 60 250 160.
constexpr Rect kUnit{0, 0, 1, 1};

// The form's `key` entry, resolved, when it is an array.
std::optional<Array> array_entry(const Document& doc, const Dict& form, std::string_view key) {
  const Object* entry = form.get(key);
  if (!entry) return std::nullopt;
  const auto held = doc.resolve(*entry);
  if (const Array* a = held->as_array()) return *a;
  return std::nullopt;
}

// None when there is no such array; form_xobject then takes the identity matrix.
std::optional<Matrix> form_matrix(const Document& doc, const Dict& form) {
  const auto a = array_entry(doc, form, "Matrix");
  if (!a) return std::nullopt;
  return Matrix::from_operands(*a);
}

// The corners are put in order: [100 50 0 0] gives 0 0 100 50. Entries that are not numbers are
// skipped, and unless exactly four remain there is no box, so form_xobject cannot rule the form
// out by its place and walks it.
std::optional<Rect> form_bbox(const Document& doc, const Dict& form) {
  const auto a = array_entry(doc, form, "BBox");
  if (!a) return std::nullopt;
  std::vector<double> n;
  for (const Object& e : *a)
    if (is_number(e)) n.push_back(*e.as_f64());
  if (n.size() != 4) return std::nullopt;
  return Rect{std::fmin(n[0], n[2]), std::fmin(n[1], n[3]), std::fmax(n[0], n[2]),
              std::fmax(n[1], n[3])};
}

// On none, form_xobject falls back on the resources of the level that draws the form.
std::optional<Dict> form_resources(const Document& doc, const Dict& form) {
  const Object* entry = form.get("Resources");
  if (!entry) return std::nullopt;
  const auto held = doc.resolve(*entry);
  if (const Dict* d = held->as_dict()) return *d;
  if (const auto* s = held->as_stream()) return s->dict;
  return std::nullopt;
}

Op do_op(const std::string& name) {
  return Op::create("Do", {Object::name(name)});
}

}  // namespace

// Records the name at once so that a later call cannot pick it again. With two names recorded it
// tries FLRedacted3 first, then counts on while the name is taken in `xobjects` or was issued in
// this scope.
std::string fresh_name(Scope& scope, const Dict& xobjects) {
  std::size_t n = scope.names.size() + 1;
  std::string name;
  for (;; ++n) {
    name = "FLRedacted" + std::to_string(n);
    if (!xobjects.contains(name) && !scope.issued.contains(name)) break;
  }
  scope.names.push_back(name);
  scope.issued.insert(name);
  return name;
}

// A dropped name stays in `xobjects` while a Do in the new content still uses it: an image drawn
// twice may be replaced in one place and kept in the other.
void prune(Dict& xobjects, const std::vector<std::string>& names,
           const std::vector<std::vector<std::uint8_t>>& streams) {
  // Joined before parsing, since an operation may begin in one content stream and end in the next.
  const auto ops = folium_content::Pieces::join(streams).parse().ops;
  for (const std::string& name : names) {
    const bool used = std::any_of(ops.begin(), ops.end(), [&](const Op& op) {
      return folium_content::walk::operator_of(op.operator_) == folium_content::walk::Operator::xobject &&
             !op.operands.empty() &&
             op.operands[0].as_name() == std::optional<std::string_view>(name);
    });
    if (!used) xobjects.remove(name);
  }
}

void Level::inline_image(const Op& op) {
  const Rect box = gs_.ctm.bbox(kUnit);
  if (scope_.marks.empty() || !meets_any(scope_.marks, box)) {
    keep(op);
    return;
  }
  // A counting pass changes nothing, and an image whose samples under the marks are cleared
  // already is not counted as found.
  if (scope_.count_only) {
    if (!inline_clean(op)) ++out_.found;
    keep(op);
    return;
  }
  mark_changed();
  // A wholly covered image skips this and goes without being decoded. Returning without a call to
  // keep is what leaves the operation out.
  if (!Scope::covered(scope_.marks, box) && op.image) {
    if (auto cleared = cleared_inline(op)) {
      // cleared_inline hands `op` itself back when there was nothing to clear, and that is not
      // tallied.
      if (!(*cleared == op)) ++scope_.tally.images_cleared;
      keep(std::move(*cleared));
      return;
    }
  }
  ++scope_.tally.images_removed;
}

// Needs `op.image`; inline_image and inline_clean test it before this is reached.
Stream Level::inline_stream(const Op& op) const {
  Dict expanded = folium_content::walk::expanded(*op.image);
  // A colour space named among the resources is looked up there, as the page draws it.
  if (const Object* cs = expanded.get("ColorSpace")) {
    if (const auto name = cs->as_name()) {
      const Dict spaces = res_dict(doc_, resources_, "ColorSpace");
      // A name not found there, such as DeviceRGB, stays as it is.
      if (const Object* found = spaces.get(*name)) expanded.set("ColorSpace", *found);
    }
  }
  return Stream::from_raw(std::move(expanded), op.image->data);
}

// Whether clearing the inline image of `op` would change none of its samples: all under the
// marks are cleared already.
bool Level::inline_clean(const Op& op) const {
  if (!op.image) return false;
  const Stream source = inline_stream(op);
  auto outcome = image::clear(doc_, source, gs_.ctm, scope_.marks, true);
  if (std::holds_alternative<image::Leave>(outcome)) return true;
  const auto* cleared = std::get_if<image::Replacement>(&outcome);
  if (!cleared || cleared->smask || cleared->mask) return false;
  // Decoded samples are compared because the stored bytes may differ in compression alone. The
  // source may be longer: 12 bytes whose first 10 match the 10 cleared ones count as clean. A
  // failed decode counts as not clean.
  const auto now = source.decoded_within(kDecodeLimit);
  const auto then = cleared->image.decoded_within(kDecodeLimit);
  return now && then && now->size() >= then->size() &&
         std::equal(then->begin(), then->end(), now->begin());
}

// The inline image of `op` with the samples under the marks cleared, written back inline
// with the keys as the page wrote them and a lossless body; none when it must go whole
// (counted as undecodable when that was why).
std::optional<Op> Level::cleared_inline(const Op& op) {
  const Stream source = inline_stream(op);
  auto outcome = image::clear(doc_, source, gs_.ctm, scope_.marks, true);
  if (std::holds_alternative<image::Leave>(outcome)) return op;
  if (const auto* gone = std::get_if<image::Remove>(&outcome)) {
    if (gone->undecodable) ++scope_.tally.images_undecodable;
    return std::nullopt;
  }
  auto& cleared = std::get<image::Replacement>(outcome);
  // An inline image refers to no other object, so a mask stream here is not its own.
  if (cleared.smask || cleared.mask) return std::nullopt;
  const auto plain = cleared.image.decoded_within(kDecodeLimit);
  if (!plain) return std::nullopt;
  const auto written = [&](bool flate) {
    Op out = Op::create("BI", {});
    folium_content::InlineImage image{op.image->dict, {}};
    // These keys, short and long, describe the old body; left in, they would make a reader decode
    // the new one wrongly.
    for (const char* key : {"F", "Filter", "DP", "DecodeParms", "L", "Length"}) image.dict.remove(key);
    if (flate) {
      image.dict.set("F", Object::name("Fl"));
      const auto body = cleared.image.data.slice();
      image.data.assign(body.begin(), body.end());
    } else {
      image.data = *plain;
    }
    out.image = std::move(image);
    return out;
  };
  // The smaller body first. It must end where the reader will look for its end: a body
  // that happens to hold a white space and "EI" is written the other way, and one that
  // still cannot be read back goes whole.
  const bool flate_first = cleared.image.data.size() < plain->size();
  for (const bool flate : {flate_first, !flate_first}) {
    Op out = written(flate);
    // A body that ends too early reads back as shorter data or as further operations, so both the
    // number of operations and the bytes are compared.
    const auto read = folium_content::parse(folium_content::serialize_ops(std::span(&out, 1)));
    if (read.ops.size() == 1 && read.ops[0].image && read.ops[0].image->data == out.image->data)
      return out;
  }
  return std::nullopt;
}

// The entry itself stays in the resources for now, since a later Do may still draw it; prune
// decides once the new content is known.
void Level::drop_xobject(std::string_view name) {
  out_.dropped_xobjects.emplace_back(name);
  mark_changed();
}

void Level::xobject(const Op& op) {
  const auto name = op.operands.empty() ? std::nullopt : op.operands[0].as_name();
  const Object* entry = name ? xobjects_.get(*name) : nullptr;
  const auto ref = entry ? entry->as_ref() : std::nullopt;
  const auto held = ref ? doc_.get(ref->num) : nullptr;
  const Stream* stream = held ? held->as_stream() : nullptr;
  // A missing operand, an unknown name or an entry that is not a reference to a stream ends here,
  // and the operation is kept.
  if (!stream) {
    keep(op);
    return;
  }
  // Tested before the subtype and the marks, so a hidden XObject goes whatever its kind and
  // wherever it lies.
  if (const Object* oc = stream->dict.get("OC");
      oc && Scope::layer_hidden(scope_.hidden, doc_, *oc)) {
    if (scope_.count_only) {
      keep(op);
      return;
    }
    ++scope_.hidden_removed;
    drop_xobject(*name);
    return;
  }
  const auto subtype = stream->dict.name("Subtype");
  if (subtype == std::optional<std::string_view>("Image")) {
    image_xobject(op, *name, *stream);
  } else if (subtype == std::optional<std::string_view>("Form")) {
    form_xobject(op, *name, *ref, *stream);
  } else {
    keep(op);
  }
}

void Level::image_xobject(const Op& op, std::string_view name, const Stream& s) {
  const Rect box = gs_.ctm.bbox(kUnit);
  if (scope_.marks.empty() || !meets_any(scope_.marks, box) || scope_.count_only) {
    keep(op);
    return;
  }
  const auto remove = [&] {
    ++scope_.tally.images_removed;
    drop_xobject(name);
  };
  // Tested before clearing, so a wholly covered image is never tallied as undecodable.
  if (Scope::covered(scope_.marks, box)) return remove();
  auto outcome = image::clear(doc_, s, gs_.ctm, scope_.marks);
  if (std::holds_alternative<image::Leave>(outcome)) return keep(op);
  if (const auto* gone = std::get_if<image::Remove>(&outcome)) {
    if (gone->undecodable) ++scope_.tally.images_undecodable;
    return remove();
  }
  auto& cleared = std::get<image::Replacement>(outcome);
  // The masks become objects first, because the image must hold their references before it is
  // moved into the document itself.
  if (cleared.smask) cleared.image.dict.set("SMask", Object(doc_.add(Object(std::move(*cleared.smask)))));
  if (cleared.mask) cleared.image.dict.set("Mask", Object(doc_.add(Object(std::move(*cleared.mask)))));
  ++scope_.tally.images_cleared;
  replace_xobject(name, doc_.add(Object(std::move(cleared.image))));
}

void Level::form_xobject(const Op& op, std::string_view name, ObjRef ref, const Stream& s) {
  // The form's matrix applies first, then the CTM: with Matrix 1 0 0 1 10 0 under a scale of 2,
  // the form's origin lands at x 20, not 10.
  const Matrix m = form_matrix(doc_, s.dict).value_or(Matrix{}).then(gs_.ctm);
  // The box can settle the matter just when marks are the sole reason for a change; with a crop or
  // hidden layers the form is walked even away from them.
  if (const auto bbox = form_bbox(doc_, s.dict); bbox && !scope_.crop && scope_.hidden.empty()) {
    if (scope_.marks.empty() || !meets_any(scope_.marks, m.bbox(*bbox))) return keep(op);
  }
  // A form that cannot be walked goes whole, since what it draws under the marks is unknown.
  const auto give_up = [&] {
    if (scope_.count_only) return keep(op);
    ++scope_.tally.forms_removed;
    drop_xobject(name);
  };
  // The depth limit stops a form that draws itself. The budget is shared through the scope and
  // bounds the total work when shallow forms draw one another many times over.
  if (scope_.depth >= kFormDepth || scope_.form_budget == 0) return give_up();
  --scope_.form_budget;
  auto decoded = s.decoded_within(kDecodeLimit);
  if (!decoded) return give_up();
  const auto own = form_resources(doc_, s.dict);
  const Dict resources = own ? *own : resources_;
  std::vector<std::vector<std::uint8_t>> content{std::move(*decoded)};

  // The walk inside starts with no fonts, because the form's resources may give a name such as F1
  // to another font. The outer set is put back afterwards.
  auto fonts = std::move(scope_.fonts);
  scope_.fonts = {};
  ++scope_.depth;
  Output inner = process(doc_, scope_, content, resources, m);
  --scope_.depth;
  scope_.fonts = std::move(fonts);
  // Passed up even when this form is kept. Copies made inside are listed before the copy of the
  // form around them.
  out_.found += inner.found;
  out_.vertical = out_.vertical || inner.vertical;
  out_.forms.insert(out_.forms.end(), inner.forms.begin(), inner.forms.end());
  if (scope_.count_only) return keep(op);
  const bool content_changed = inner.streams.size() == 1 && inner.streams[0].has_value();
  const bool resources_changed = !inner.new_xobjects.empty() || !inner.dropped_xobjects.empty();
  if (!content_changed && !resources_changed) return keep(op);

  Dict dict = s.dict;
  dict.remove("Length");
  if (resources_changed) {
    // Starts from the resources the walk used, so a form that had none of its own now carries the
    // inherited ones along with the new names.
    Dict copied = resources;
    Dict xobjects = res_dict(doc_, resources, "XObject");
    if (content_changed)
      prune(xobjects, inner.dropped_xobjects, std::vector<std::vector<std::uint8_t>>{*inner.streams[0]});
    for (const auto& [n, r] : inner.new_xobjects) xobjects.set(n, Object(r));
    copied.set("XObject", Object(std::move(xobjects)));
    dict.set("Resources", Object(std::move(copied)));
  }
  const auto& old_content = content[0];
  const auto& new_content = content_changed ? *inner.streams[0] : old_content;
  auto [changed, emptied] = tags::touched(doc_, resources, old_content, new_content);
  // With unchanged content the stored bytes are reused, and the filter entries still in `dict` go
  // on fitting them.
  Stream copy = content_changed ? Stream::flate(std::move(dict), new_content)
                                : Stream{std::move(dict), s.data};
  const ObjRef added = doc_.add(Object(std::move(copy)));
  out_.forms.push_back(FormCopy{ref, added, std::move(changed), std::move(emptied)});
  ++scope_.tally.forms_rewritten;
  replace_xobject(name, added);
}

// Each replaced draw gets a name of its own, since one image drawn in two places can lose
// different samples. The new entry is also reported in `out_.new_xobjects`: the resources written
// out need it, or the new Do would find nothing to draw.
void Level::replace_xobject(std::string_view name, ObjRef added) {
  const std::string fresh = fresh_name(scope_, xobjects_);
  xobjects_.set(fresh, Object(added));
  out_.new_xobjects.emplace_back(fresh, added);
  drop_xobject(name);
  keep(do_op(fresh));
}

}  // namespace folium_redact::interp
