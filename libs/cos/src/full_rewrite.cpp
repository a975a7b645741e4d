// The full rewrite: the objects reachable from the trailer, numbered anew breadth
// first, plain objects packed into object streams, one cross-reference section.

#include <folium/crypt/security_handler.hpp>

#include <cctype>
#include <deque>
#include <unordered_set>
#include <utility>

#include "folium/cos/security.hpp"
#include "folium/cos/writer.hpp"
#include "writer_internal.hpp"

namespace folium_cos::writer {

namespace {

constexpr std::uint32_t LAST_NUMBER = 0xFFFFFFFFu;
constexpr std::uint32_t BATCH_OBJECTS = 100;
constexpr std::size_t BATCH_BYTES = 8388608;
// What the numbering walk keeps of the objects it read, for writing them without reading
// them a second time: about what a 100,000-page file's objects weigh. Past it an object is
// read again when it is written, as the walk's reader keeps only a few.
constexpr std::uint64_t HELD_BYTES = std::uint64_t{96} << 20;
// What an object is taken to weigh beyond the bytes it owns (its nodes and names).
constexpr std::uint64_t HELD_OBJECT_BYTES = 160;
// Where the walk's queue holds the new information dictionary. No object has number 0, and the
// walk comes to this place second, after the catalog and before any reference it read, so a
// reference of the same number and generation in the file stays a reference to nothing.
constexpr ObjRef NEW_INFO{0, 0xFFFF};

using detail::put;

void put_num(Out& out, std::uint64_t v) { put(out, std::to_string(v)); }

CosError too_many() { return CosError::syntax("too many objects to save", 0); }

struct Visited {
  std::uint32_t num;
  std::uint16_t gen;
  bool was_stream;
  document::SharedObject held;  // the object as the walk read it, while the budget lasts
  bool fresh = false;           // the new information dictionary, which the file does not hold
};

// The header version: "N.N" from the document, else 1.7, raised to 1.5 for object
// streams. A version that is not digit.digit would write a header no reader accepts.
std::string header_version(const std::string& version, bool object_streams) {
  std::string v = version.substr(0, 3);
  bool sound = v.size() == 3 && std::isdigit(static_cast<unsigned char>(v[0])) && v[1] == '.' &&
               std::isdigit(static_cast<unsigned char>(v[2]));
  if (!sound) v = "1.7";
  if (object_streams && v < "1.5") v = "1.5";
  return v;
}

// A page tree node holds pages below it (/Type /Pages, or /Kids without /Type /Page).
bool inner_node(const Dict& node) {
  const auto type = node.name("Type");
  return type == "Pages" || (node.contains("Kids") && type != "Page");
}

// What a walk of the page tree below the catalog's /Pages found: a page (the walk stops
// at the first), and whether some node or kid named nothing readable.
struct TreeSurvey {
  bool page = false;
  bool broken = false;
};

TreeSurvey survey_tree(document::ObjectReader& reader, const Object* pages) {
  constexpr std::size_t MAX_NODES = 1000000;
  TreeSurvey out;
  if (!pages) {
    out.broken = true;
    return out;
  }
  // A kid is read when the walk comes to it: the first page ends the walk, and reading every
  // kid of a node as it is pushed read every page of a flat tree.
  std::vector<const Object*> stack;
  std::vector<document::SharedObject> held;  // the nodes whose kids the stack points into
  std::unordered_set<ObjRef> seen;
  const auto push = [&](const Object& kid) {
    if (const auto r = kid.as_ref()) {
      if (seen.size() < MAX_NODES && seen.insert(*r).second) stack.push_back(&kid);
    } else {
      stack.push_back(&kid);
    }
  };
  push(*pages);
  while (!stack.empty()) {
    const Object& kid = *stack.back();
    stack.pop_back();
    const auto r = kid.as_ref();
    const document::SharedObject node_obj = r ? reader.get(r->num) : nullptr;
    const Dict* node = r ? (node_obj ? node_obj->dict_view() : nullptr) : kid.dict_view();
    if (!node) {
      out.broken = true;
      continue;
    }
    if (!inner_node(*node)) {
      out.page = true;
      return out;
    }
    const Object* kids = node->get("Kids");
    if (!kids) continue;
    document::SharedObject list_obj = kids->as_ref() ? reader.get(kids->as_ref()->num) : nullptr;
    if (const auto* list = (list_obj ? *list_obj : *kids).as_array()) {
      for (const Object& each : *list) push(each);
      held.push_back(list_obj ? std::move(list_obj) : node_obj);
    } else {
      out.broken = true;
    }
  }
  return out;
}

// A document whose broken page tree leads to no page (its /Pages missing or naming nothing,
// its kids unreadable) is written with an empty page tree in its place: the references to
// nothing would be written as nulls, which readers take for a broken file where the one
// they came from only had a damaged tree.
void empty_tree_for_no_pages(document::ObjectReader& reader, document::Document& rdoc) {
  const Object* root = rdoc.trailer.get("Root");
  if (!root || !root->as_ref()) return;
  const ObjRef catalog_ref = *root->as_ref();
  const document::SharedObject catalog_obj = reader.get(catalog_ref.num);
  const Dict* catalog = catalog_obj ? catalog_obj->as_dict() : nullptr;
  if (!catalog) return;
  const TreeSurvey survey = survey_tree(reader, catalog->get("Pages"));
  if (survey.page || !survey.broken) return;
  Dict empty;
  empty.set("Type", Object::name("Pages"));
  empty.set("Kids", object::Array{});
  empty.set("Count", 0);
  Dict changed = *catalog;
  changed.set("Pages", rdoc.add(std::move(empty)));
  rdoc.set(catalog_ref.num, catalog_ref.gen, Object(std::move(changed)));
}

}  // namespace

Object renumber(const Object& obj, const Renumbering& map) {
  switch (obj.kind()) {
    case Object::Kind::Reference: {
      auto it = map.find(*obj.as_ref());
      if (it == map.end()) return Object();
      return Object(ObjRef{it->second, 0});
    }
    case Object::Kind::Array: {
      object::Array out;
      out.reserve(obj.as_array()->size());
      for (const Object& e : *obj.as_array()) out.push_back(renumber(e, map));
      return out;
    }
    case Object::Kind::Dictionary: {
      Dict out;
      for (const auto& [k, v] : *obj.as_dict()) out.set(k, renumber(v, map));
      return out;
    }
    case Object::Kind::Stream: {
      const object::Stream& s = *obj.as_stream();
      object::Stream out;
      for (const auto& [k, v] : s.dict) out.dict.set(k, renumber(v, map));
      out.data = s.data;
      return out;
    }
    default:
      return obj;
  }
}

std::expected<document::SharedObject, CosError> reread(document::ObjectReader& reader,
                                                       std::uint32_t num, std::uint16_t gen,
                                                       bool was_stream) {
  (void)gen;
  auto loaded = reader.try_get(num);
  if (!loaded) return std::unexpected(loaded.error());
  const Object& o = **loaded;
  bool is_stream = o.kind() == Object::Kind::Stream;
  if (o.is_null() || is_stream != was_stream)
    return std::unexpected(CosError::syntax(
        "object " + std::to_string(num) + " read differently while saving; nothing was written",
        0));
  return *loaded;
}

std::expected<void, CosError> ObjectStreamBatch::flush(const document::Document& reader_doc,
                                                       std::uint32_t& next, RowMap& rows,
                                                       Out& out) {
  if (count == 0) return {};
  const std::uint32_t s = next;
  if (s == LAST_NUMBER) return std::unexpected(too_many());
  Dict d;
  d.set("Type", Object::name("ObjStm"));
  d.set("N", static_cast<std::int64_t>(count));
  d.set("First", static_cast<std::int64_t>(header.size()));
  Out data;
  data.reserve(header.size() + body.size());
  data.insert(data.end(), header.begin(), header.end());
  data.insert(data.end(), body.begin(), body.end());
  Object stream(object::Stream::flate(std::move(d), data));
  rows.insert_or_assign(s, Row(Row::InUse{0, out.size()}));
  if (auto handler = reader_doc.output_handler())
    stream = security::walk(stream, *handler, s, 0, false);
  write_indirect(s, 0, stream, out);
  next = s + 1;
  header.clear();
  body.clear();
  count = 0;
  return {};
}

namespace {

// Without the key of a file that encrypts only its embedded files, those stay as stored.
// A rewrite renumbers objects, and RC4 and AES-128 keys are made from the object number:
// the embedded files would no longer decrypt, so the password is needed first. AES-256
// keys are not, and such files are rewritten with their embedded files as they are.
std::expected<void, CosError> rewrite_keys_held(const document::Document& doc) {
  if (doc.security && !doc.security->has_key() && doc.output_handler() == doc.security) {
    const folium_crypt::EncryptDict& d = doc.security->encrypt_dict();
    bool numbered = d.version < 4;
    for (const auto& [name, method] : d.crypt_filters)
      numbered =
          numbered || method == folium_crypt::Method::Rc4 || method == folium_crypt::Method::AesV2;
    if (numbered) return std::unexpected(CosError::password_required());
  } else if (doc.security && !doc.security->has_key()) {
    // New encryption, or none, would have to decrypt the embedded files first.
    return std::unexpected(CosError::password_required());
  }
  return {};
}

// One full rewrite on its way: the objects reached from the trailer, numbered afresh in
// the order a breadth-first walk meets them, then written with their rows.
struct FullRewrite {
  const WriteOptions& options;
  document::ObjectReader reader;
  document::Document& rdoc = reader.document();

  Dict t0;  // the trailer as the rewrite starts
  document::SharedHandler handler;
  std::optional<std::uint32_t> enc_num;

  Renumbering visited;
  std::vector<Visited> list;
  Out out;
  // Objects of the encryption set are read as the file holds them (the reading handler
  // would otherwise "decrypt" bytes that were never encrypted) and written in the clear.
  std::unordered_set<ObjRef> enc_set;
  std::optional<document::ObjectReader> raw_reader;
  RowMap rows;
  std::vector<std::uint32_t> packed;  // new numbers set aside for object streams
  std::uint32_t next = 0;
  std::uint64_t held_bytes = 0;
  // A new information dictionary (the file has none, or a direct one), written under the
  // number the walk gives it: adding it to the document first would look through every
  // object of the file for a number nothing refers to.
  std::optional<Dict> new_info;
  std::uint32_t new_info_number = 0;

  void prepare() {
    new_info = stamp_mod_date_apart(rdoc, options);
    empty_tree_for_no_pages(reader, rdoc);
    // The new trailer keeps only references to Root and Info: a direct information
    // dictionary becomes an object of its own so that Title, Author and the rest survive.
    if (const Object* info = rdoc.trailer.get("Info"); !new_info && info && info->as_dict())
      new_info = *info->as_dict();
    if (new_info) rdoc.trailer.remove("Info");
    t0 = rdoc.trailer;
    handler = rdoc.output_handler();
    enc_num = detail::encrypt_num_in_force(rdoc);
  }

  // Breadth-first numbering.
  std::expected<void, CosError> number() {
    std::unordered_set<ObjRef> nulls;
    std::deque<ObjRef> queue;
    for (const char* key : {"Root", "Info", "Encrypt"}) {
      if (std::string_view(key) == "Info" && new_info) queue.push_back(NEW_INFO);
      if (const Object* v = t0.get(key); v && v->as_ref()) queue.push_back(*v->as_ref());
    }
    while (!queue.empty()) {
      ObjRef r = queue.front();
      queue.pop_front();
      if (r == NEW_INFO && new_info && !new_info_number) {
        if (list.size() >= LAST_NUMBER) return std::unexpected(too_many());
        auto info = std::make_shared<const Object>(rdoc.adopt(Object(std::move(*new_info))));
        collect_refs(*info, [&](ObjRef c) { queue.push_back(c); });
        list.push_back(Visited{0, 0, false, std::move(info), true});
        new_info_number = static_cast<std::uint32_t>(list.size());
        continue;
      }
      if (visited.contains(r) || nulls.contains(r)) continue;
      document::SharedObject obj = reader.get(r.num);
      if (!obj || obj->is_null()) {
        nulls.insert(r);
        continue;
      }
      if (list.size() >= LAST_NUMBER) return std::unexpected(too_many());
      list.push_back(Visited{r.num, r.gen, obj->kind() == Object::Kind::Stream, nullptr});
      visited.emplace(r, static_cast<std::uint32_t>(list.size()));
      collect_refs(*obj, [&](ObjRef c) { queue.push_back(c); });
      const std::uint64_t weight = document::owned_bytes(*obj, rdoc.source()) + HELD_OBJECT_BYTES;
      if (held_bytes + weight <= HELD_BYTES) {
        held_bytes += weight;
        list.back().held = std::move(obj);
      }
    }
    return {};
  }

  void read_encryption_set() {
    if (!(t0.get("Encrypt") && t0.get("Encrypt")->as_ref())) return;
    enc_set = detail::encryption_set(t0, [&](std::uint32_t n) { return reader.get(n); });
    if (rdoc.security) {
      document::Document raw = rdoc.clone();
      raw.security.reset();
      raw_reader.emplace(raw);
    }
  }

  std::expected<document::SharedObject, CosError> load_plain(const Visited& v) {
    bool from_file = raw_reader && !rdoc.is_edited(v.num) && (!enc_num || *enc_num != v.num);
    if (from_file) {
      auto e = rdoc.xref_entry(v.num);
      from_file = e && e->kind == document::XrefEntry::Kind::InUse;
    }
    return reread(from_file ? *raw_reader : reader, v.num, v.gen, v.was_stream);
  }

  // The object of `v` as the walk read it, else read again; let go of once written.
  std::expected<document::SharedObject, CosError> take(Visited& v) {
    if (v.held) return std::exchange(v.held, nullptr);
    return reread(reader, v.num, v.gen, v.was_stream);
  }

  // The objects written as objects of their own; the rest are set aside for object streams.
  std::expected<void, CosError> write_own() {
    std::optional<ObjRef> catalog;
    if (handler) {
      if (const Object* root = t0.get("Root"); root && root->as_ref()) catalog = *root->as_ref();
    }
    for (std::uint32_t i = 0; i < list.size(); ++i) {
      Visited& v = list[i];
      const std::uint32_t k = i + 1;
      const ObjRef ref{v.num, v.gen};
      const bool in_enc_set = !v.fresh && enc_set.contains(ref);
      const bool own =
          !options.object_streams || v.was_stream || in_enc_set || (catalog && *catalog == ref);
      if (!own) {
        packed.push_back(k);
        continue;
      }
      // An object of the encryption set is read as the file holds it, not as the walk did.
      if (in_enc_set) v.held.reset();
      auto loaded = in_enc_set ? load_plain(v) : take(v);
      if (!loaded) return std::unexpected(loaded.error());
      rows.insert_or_assign(k, Row(Row::InUse{0, out.size()}));
      if (handler && !in_enc_set && (!enc_num || *enc_num != v.num)) {
        write_indirect(k, 0, security::walk(renumber(**loaded, visited), *handler, k, 0, false),
                       out);
      } else {
        write_renumbered(k, **loaded, visited, out);
      }
    }
    return {};
  }

  std::expected<void, CosError> write_packed() {
    next = static_cast<std::uint32_t>(list.size()) + 1;
    ObjectStreamBatch batch;
    Out scratch;
    for (std::uint32_t k : packed) {
      auto loaded = take(list[k - 1]);
      if (!loaded) return std::unexpected(loaded.error());
      scratch.clear();
      serialize_renumbered(**loaded, visited, scratch);
      if (batch.count > 0 && batch.body.size() + scratch.size() > BATCH_BYTES - 1) {
        if (auto f = batch.flush(rdoc, next, rows, out); !f) return std::unexpected(f.error());
      }
      put_num(batch.header, k);
      batch.header.push_back(' ');
      put_num(batch.header, batch.body.size());
      batch.header.push_back(' ');
      batch.body.insert(batch.body.end(), scratch.begin(), scratch.end());
      batch.body.push_back('\n');
      rows.insert_or_assign(k, Row(Row::Compressed{next, batch.count}));
      ++batch.count;
      if (batch.count == BATCH_OBJECTS || batch.body.size() >= BATCH_BYTES) {
        if (auto f = batch.flush(rdoc, next, rows, out); !f) return std::unexpected(f.error());
      }
    }
    if (auto f = batch.flush(rdoc, next, rows, out); !f) return std::unexpected(f.error());
    return {};
  }

  // The new trailer and the cross-reference table or stream.
  void finish() {
    Dict trailer;
    for (const char* key : {"Root", "Info", "Encrypt"}) {
      if (std::string_view(key) == "Info" && new_info_number) {
        trailer.set(key, ObjRef{new_info_number, 0});
        continue;
      }
      const Object* v = t0.get(key);
      if (!v) continue;
      if (auto r = v->as_ref()) {
        if (auto it = visited.find(*r); it != visited.end()) trailer.set(key, ObjRef{it->second, 0});
      } else if (std::string_view(key) == "Encrypt" && v->as_dict()) {
        trailer.set(key, *v);
      }
    }
    if (const Object* id = t0.get("ID")) trailer.set("ID", *id);
    if (!handler) ensure_file_id(trailer, options.tag, *rdoc.source());

    if (!options.object_streams) {
      trailer.set("Size", static_cast<std::int64_t>(next));
      const std::uint64_t xref_at = out.size();
      EntryMap entries;
      for (const auto& [n, row] : rows) entries[n] = TableEntry{row.field2(), 0, true};
      write_xref_table(out, entries, true);
      put(out, "trailer\n");
      write_dict(trailer, out);
      put(out, "\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n");
    } else {
      write_xref_stream(out, 0, trailer, std::move(rows), next);
    }
  }
};

}  // namespace

std::expected<std::vector<std::uint8_t>, CosError> write_full(const document::Document& doc,
                                                              const WriteOptions& options) {
  if (doc.decode_limit < document::FULL_DECODE_LIMIT) return std::unexpected(CosError::read_only());
  if (auto keys = rewrite_keys_held(doc); !keys) return std::unexpected(keys.error());

  FullRewrite w{options, doc.object_reader()};
  w.prepare();
  if (auto numbered = w.number(); !numbered) return std::unexpected(numbered.error());

  put(w.out, "%PDF-" + header_version(w.rdoc.version, options.object_streams) + "\n");
  put(w.out, "%\xE2\xE3\xCF\xD3\n");
  w.read_encryption_set();
  if (auto written = w.write_own(); !written) return std::unexpected(written.error());
  if (auto written = w.write_packed(); !written) return std::unexpected(written.error());
  w.finish();
  return std::move(w.out);
}

}  // namespace folium_cos::writer
