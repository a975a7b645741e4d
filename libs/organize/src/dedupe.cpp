// Resource de-duplication: candidates filtered to resource-like objects, grouped by a
// structural hash, compared within groups, merged over at most sixteen passes, and the
// references of the listed objects rewritten before the duplicates are freed.

#include "folium/organize/dedupe.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <memory>

#include "src/objects.hpp"

namespace folium_organize::dedupe {
namespace {

using namespace folium_cos::object;
using Shared = std::shared_ptr<const Object>;

bool is_scalar(const Object& o) {
  switch (o.kind()) {
    case Object::Kind::Boolean:
    case Object::Kind::Integer:
    case Object::Kind::Real:
    case Object::Kind::String:
    case Object::Kind::Name:
      return true;
    default:
      return false;
  }
}

ObjRef chain_end(ObjRef ref, const Replacements& map) {
  // Every entry points at an earlier candidate, so the chain ends.
  for (auto it = map.find(ref); it != map.end(); it = map.find(ref)) ref = it->second;
  return ref;
}

// What a value stands for in a comparison: itself, or for a reference the scalar it leads
// to, else the reference to the end of its chain. `keep` holds loaded objects alive.
struct Seen {
  const Object* value = nullptr;
  std::optional<ObjRef> ref;
};

Seen seen(const Object& v, const Document& doc, const Replacements& map, std::vector<Shared>& keep) {
  const auto ref = v.as_ref();
  if (!ref) return {&v, std::nullopt};
  const ObjRef end = chain_end(*ref, map);
  Shared loaded = doc.get(end.num);
  if (is_scalar(*loaded)) {
    keep.push_back(std::move(loaded));
    return {keep.back().get(), std::nullopt};
  }
  return {nullptr, end};
}

void hash_scalar(const Object& v, folium_crypt::SipHasher13& h) {
  switch (v.kind()) {
    case Object::Kind::Null:
      h.write_u8(0);
      break;
    case Object::Kind::Boolean:
      h.write_u8(1);
      h.write_u8(*v.as_bool() ? 1 : 0);
      break;
    case Object::Kind::Integer:
      h.write_u8(2);
      h.write_u64(static_cast<std::uint64_t>(std::get<std::int64_t>(v.value)));
      break;
    case Object::Kind::Real:
      h.write_u8(3);
      h.write_u64(std::bit_cast<std::uint64_t>(std::get<double>(v.value)));
      break;
    case Object::Kind::String:
      h.write_u8(4);
      h.write_u64(v.as_string()->bytes.size());
      h.write(v.as_string()->bytes);
      break;
    case Object::Kind::Name: {
      const auto n = *v.as_name();
      h.write_u8(5);
      h.write_u64(n.size());
      h.write(n);
      break;
    }
    default:
      break;
  }
}

std::span<const std::uint8_t> data_of(const Stream& s) { return s.data.slice(); }

bool same_data(const Stream& a, const Stream& b) {
  if (a.data.same_range(b.data)) return true;
  const auto x = data_of(a), y = data_of(b);
  return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size()) == 0);
}

bool resource_like(const Object& o, const ObjRef ref,
                   const std::unordered_set<ObjRef>& used_as_resource) {
  if (const auto* s = o.as_stream()) {
    const auto type = s->dict.name("Type");
    return type != std::optional<std::string_view>("ObjStm") &&
           type != std::optional<std::string_view>("XRef");
  }
  if (const auto* d = o.as_dict()) {
    constexpr std::string_view kTypes[] = {"Font",     "CMap",      "Pattern",       "Encoding",
                                           "Halftone", "ExtGState", "FontDescriptor"};
    if (const auto type = d->name("Type"))
      if (std::find(std::begin(kTypes), std::end(kTypes), *type) != std::end(kTypes)) return true;
    if (d->contains("ShadingType") || d->contains("FunctionType")) return true;
  }
  if (const auto* a = o.as_array(); a && !a->empty()) {
    constexpr std::string_view kSpaces[] = {"Lab",     "CalRGB",   "Indexed", "DeviceN",
                                            "CalGray", "Pattern",  "ICCBased", "Separation"};
    if (const auto first = a->front().as_name())
      if (std::find(std::begin(kSpaces), std::end(kSpaces), *first) != std::end(kSpaces))
        return true;
  }
  return !o.is_null() && used_as_resource.contains(ref);
}

}  // namespace

void collect_resource_refs(const Document& doc, const Object& object,
                           std::unordered_set<ObjRef>& found) {
  constexpr std::string_view kCategories[] = {"ExtGState", "ColorSpace", "Pattern",
                                              "Shading",   "XObject",    "Font"};
  std::vector<const Object*> stack{&object};
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    if (const auto* a = o->as_array()) {
      for (const Object& item : *a) stack.push_back(&item);
      continue;
    }
    const Dict* d = o->dict_view();
    if (!d) continue;
    for (const auto& [key, value] : *d) {
      if (key == "Resources") {
        if (const auto ref = value.as_ref()) found.insert(*ref);
        const auto resources = doc.resolve(value);
        const Dict* r = resources->dict_view();
        if (!r) continue;
        for (std::string_view category : kCategories) {
          const Object* c = r->get(category);
          if (!c) continue;
          const auto held = doc.resolve(*c);
          if (const Dict* entries = held->dict_view())
            for (const auto& [name, item] : *entries)
              if (const auto ref = item.as_ref()) found.insert(*ref);
        }
      } else if (value.as_array() || value.as_dict()) {
        stack.push_back(&value);
      }
    }
  }
}

void hash_obj(const Object& object, const Document& doc, const Replacements& map,
              folium_crypt::SipHasher13& hasher) {
  // Each frame writes into `out`; a dictionary's entries each get a hasher of their own
  // whose results are summed, so key order does not count. A deque keeps every frame's
  // hasher in place while frames above it come and go.
  struct Frame {
    const Object* value;
    folium_crypt::SipHasher13* out;
    std::size_t next = 0;
    int phase = 0;  // streams: 0 dictionary to do, 1 data to do
    std::uint64_t sum = 0;
    folium_crypt::SipHasher13 entry;
    bool entry_open = false;
    bool as_dict = false;  // a stream's dictionary hashed as a Dictionary
  };
  std::vector<Shared> keep;
  std::deque<Frame> stack;
  // Writes a scalar or reference at once; gives false for a container, which needs a frame.
  const auto write_leaf = [&](const Object& v, folium_crypt::SipHasher13& out) {
    const Seen s = seen(v, doc, map, keep);
    if (s.ref) {
      out.write_u8(9);
      out.write_u32(s.ref->num);
      out.write_u16(s.ref->gen);
      return true;
    }
    if (s.value->as_array() || s.value->as_dict() || s.value->as_stream()) return false;
    hash_scalar(*s.value, out);
    return true;
  };
  const auto push = [&](const Object& v, folium_crypt::SipHasher13& out, bool as_dict) {
    Frame f{&v, &out};
    f.as_dict = as_dict;
    stack.push_back(std::move(f));
    Frame& top = stack.back();
    if (const auto* a = v.as_array()) {
      out.write_u8(6);
      out.write_u64(a->size());
    } else if (v.as_stream() && !as_dict) {
      out.write_u8(8);
    } else {
      out.write_u8(7);
      out.write_u64(v.dict_view()->size());
    }
    (void)top;
  };
  if (write_leaf(object, hasher)) return;
  push(object, hasher, false);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (const auto* a = f.value->as_array()) {
      if (f.next == a->size()) {
        stack.pop_back();
        continue;
      }
      const Object& child = (*a)[f.next++];
      if (!write_leaf(child, *f.out)) push(child, *f.out, false);
      continue;
    }
    if (const auto* s = f.value->as_stream(); s && !f.as_dict) {
      if (f.phase == 0) {
        f.phase = 1;
        push(*f.value, *f.out, true);
        continue;
      }
      const auto data = data_of(*s);
      f.out->write_u64(data.size());
      f.out->write(data);
      stack.pop_back();
      continue;
    }
    const Dict& d = *f.value->dict_view();
    if (f.entry_open) {
      f.sum += f.entry.finish();
      f.entry_open = false;
    }
    if (f.next == d.size()) {
      f.out->write_u64(f.sum);
      stack.pop_back();
      continue;
    }
    const auto& [key, child] = d.iter()[f.next++];
    f.entry = folium_crypt::SipHasher13();
    f.entry.write_u64(key.size());
    f.entry.write(key);
    f.entry_open = true;
    if (!write_leaf(child, f.entry)) push(child, f.entry, false);
  }
}

bool eq_obj(const Object& left, const Object& right, const Document& doc, const Replacements& map) {
  struct Pair {
    const Object* left;
    const Object* right;
    bool as_dict = false;  // compare the dictionaries of two streams
  };
  std::vector<Shared> keep;
  std::vector<Pair> stack{{&left, &right}};
  while (!stack.empty()) {
    const Pair p = stack.back();
    stack.pop_back();
    const Seen l = seen(*p.left, doc, map, keep);
    const Seen r = seen(*p.right, doc, map, keep);
    if (l.ref || r.ref) {
      if (l.ref != r.ref) return false;
      continue;
    }
    const Object& a = *l.value;
    const Object& b = *r.value;
    if (p.as_dict) {
      const Dict& x = *a.dict_view();
      const Dict& y = *b.dict_view();
      if (x.size() != y.size()) return false;
      for (const auto& [key, value] : x) {
        const Object* other = y.get(key);
        if (!other) return false;
        stack.push_back({&value, other});
      }
      continue;
    }
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
      case Object::Kind::Real:
        if (std::bit_cast<std::uint64_t>(std::get<double>(a.value)) !=
            std::bit_cast<std::uint64_t>(std::get<double>(b.value)))
          return false;
        break;
      case Object::Kind::String:
        if (a.as_string()->bytes != b.as_string()->bytes) return false;
        break;
      case Object::Kind::Array: {
        const Array& x = *a.as_array();
        const Array& y = *b.as_array();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) stack.push_back({&x[i], &y[i]});
        break;
      }
      case Object::Kind::Dictionary:
        stack.push_back({&a, &b, true});
        break;
      case Object::Kind::Stream:
        if (!same_data(*a.as_stream(), *b.as_stream())) return false;
        stack.push_back({&a, &b, true});
        break;
      default:
        if (a != b) return false;
        break;
    }
  }
  return true;
}

bool contains_ref(const Object& object, const Replacements& map) {
  std::vector<const Object*> stack{&object};
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    if (const auto ref = o->as_ref()) {
      if (map.contains(*ref)) return true;
    } else if (const auto* a = o->as_array()) {
      for (const Object& item : *a) stack.push_back(&item);
    } else if (const Dict* d = o->dict_view()) {
      for (const auto& [key, value] : *d) stack.push_back(&value);
    }
  }
  return false;
}

Object rewrite(const Object& object, const Replacements& map) {
  return detail::map_tree(
      object,
      [&](const Object& v) -> Object {
        if (const auto ref = v.as_ref()) return chain_end(*ref, map);
        return v;
      },
      [](const Dict&) { return false; },
      [](bool, std::string_view) { return detail::EntryRule::Walk; });
}

std::size_t dedupe_resources(Document& doc, std::span<const ObjRef> refs, bool include_existing) {
  if (refs.empty()) return 0;
  const std::unordered_set<ObjRef> listed(refs.begin(), refs.end());
  std::vector<ObjRef> sorted(listed.begin(), listed.end());
  std::sort(sorted.begin(), sorted.end(),
            [](ObjRef a, ObjRef b) { return a.num != b.num ? a.num < b.num : a.gen < b.gen; });

  struct Candidate {
    ObjRef ref;
    Shared object;
  };
  std::vector<Candidate> all;
  if (include_existing)
    for (const std::uint32_t num : doc.object_numbers()) {
      const ObjRef ref{num, doc.generation(num)};
      if (!listed.contains(ref)) all.push_back({ref, doc.get(num)});
    }
  for (const ObjRef ref : sorted) all.push_back({ref, doc.get(ref.num)});

  std::unordered_set<ObjRef> used_as_resource;
  for (const Candidate& c : all) collect_resource_refs(doc, *c.object, used_as_resource);
  std::vector<Candidate> candidates;
  for (Candidate& c : all)
    if (resource_like(*c.object, c.ref, used_as_resource)) candidates.push_back(std::move(c));
  all.clear();

  Replacements map;
  for (int pass = 0; pass < MAX_PASSES; ++pass) {
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> groups;
    std::size_t merged = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const Candidate& c = candidates[i];
      if (map.contains(c.ref)) continue;
      folium_crypt::SipHasher13 h;
      hash_obj(*c.object, doc, map, h);
      auto& group = groups[h.finish()];
      bool placed = false;
      for (const std::size_t member : group) {
        if (!eq_obj(*c.object, *candidates[member].object, doc, map)) continue;
        if (listed.contains(c.ref)) {
          map.emplace(c.ref, candidates[member].ref);
          ++merged;
        } else {
          group.push_back(i);
        }
        placed = true;
        break;
      }
      if (!placed) group.push_back(i);
    }
    if (merged == 0) break;
  }
  if (map.empty()) return 0;
  for (const ObjRef ref : sorted) {
    if (map.contains(ref)) continue;
    const auto object = doc.get(ref.num);
    if (contains_ref(*object, map)) doc.set(ref.num, ref.gen, rewrite(*object, map));
  }
  // An object outside the list that names a duplicate (a catalog or form the caller
  // changed, say) would lead to a freed object: it is pointed at the kept twin too.
  for (const std::uint32_t num : doc.object_numbers()) {
    const ObjRef ref{num, doc.generation(num)};
    if (listed.contains(ref)) continue;
    const auto object = doc.get(num);
    if (contains_ref(*object, map)) doc.set(num, ref.gen, rewrite(*object, map));
  }
  for (const auto& [duplicate, kept] : map) doc.free(duplicate.num, duplicate.gen);
  return map.size();
}

}  // namespace folium_organize::dedupe
