#pragma once
// Read-only access to a document's structure (catalog, page tree, names, fonts) through
// one interface with two sources: a lazy view over our own object layer, tried first,
// and qpdf's reading of the same bytes (qpdf_structure.hpp). Every object handed out is
// of the model in object.hpp and stays valid as long as the structure lives.

#include <cstdint>
#include <expected>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/structure/error.hpp"
#include "folium/render/structure/object.hpp"

namespace folium_render::structure {

// Deepest nesting `convert` accepts: values of the top-level object may sit 100 levels
// down (an array level counts 1, a dictionary level 2).
inline constexpr std::uint32_t MAX_CONVERT_DEPTH = 100;
// The lookups one `dereference` may make before it gives up on a reference chain.
inline constexpr std::uint32_t MAX_REFERENCE_LOOKUPS = 128;
// Page-tree nodes deeper than this below the root are not visited.
inline constexpr std::uint32_t MAX_PAGE_TREE_DEPTH = 256;
// Distinct nodes a walk up the /Parent chain may visit.
inline constexpr std::uint32_t MAX_PARENT_CHAIN = 100;

// Copies an object-layer object into the model; `depth` is 0 for a top-level call.
// References are kept, never followed. Fails only with the nesting-depth error.
std::expected<Object, StructError> convert(const folium_cos::object::Object& obj,
                                           std::uint32_t depth);
// The same for a dictionary.
std::expected<Dict, StructError> convert_dict(const folium_cos::object::Dict& dict,
                                              std::uint32_t depth);
// Whether `convert` of `obj` at `depth` succeeds, found without making anything.
bool converts(const folium_cos::object::Object& obj, std::uint32_t depth);

// The interface. Implementations give the trailer, stored objects and the encryption
// flag; the rest is written once here over those.
class Structure {
 public:
  // The object a dereference reached and the id of the last reference followed to it.
  struct Deref {
    std::optional<ObjId> id;
    const Object* object = nullptr;
  };

  virtual ~Structure() = default;

  virtual const Dict& trailer() const = 0;
  // The object stored under `id`; the qpdf side gives it already followed through
  // references, the lazy view as stored.
  virtual std::expected<const Object*, StructError> get_object(ObjId id) const = 0;
  virtual bool encrypted() const = 0;

  // `obj` itself when it is no reference; else the chain followed, at most 127 lookups.
  std::expected<Deref, StructError> dereference(const Object& obj) const;
  // The dictionary under `id` (references followed; a stream is not a dictionary here).
  std::expected<const Dict*, StructError> get_dictionary(ObjId id) const;
  // The value under `key` of that dictionary, null when it has none: `get_dictionary(id)`
  // and a look-up in it. A source may answer without making the whole dictionary.
  virtual std::expected<const Object*, StructError> get_entry(ObjId id,
                                                             std::string_view key) const;
  // The trailer's /Root, which must be a reference to a dictionary.
  std::expected<const Dict*, StructError> catalog() const;
  // Page objects in document order, one for each place the tree lists one at (a page
  // listed twice comes twice); empty when the tree cannot be read.
  virtual std::vector<ObjId> page_ids() const;
  // The fonts of a page's own and inherited (by reference) resources, nearest first
  // winning, by resource name.
  std::expected<std::map<std::string, const Dict*>, StructError> get_page_fonts(ObjId page) const;

 protected:
  // The object stored under `id` exactly as stored (a reference stays a reference).
  virtual std::expected<const Object*, StructError> lookup(ObjId id) const = 0;
};

namespace detail {
class SharedConversions;
}  // namespace detail

// The view over our object layer: objects are converted one by one on first use and
// kept. Used by one thread; each entry is filled at most once.
class LazyStructure final : public Structure {
 public:
  // Objects already at hand for a document (null when not), asked before loading one.
  using Kept = std::function<folium_cos::document::SharedObject(
      const folium_cos::document::Document&, std::uint32_t)>;

  // Takes the document; fails only when the trailer is nested too deeply. `kept` must
  // answer with the object the document itself would load, or null. With `share`, what
  // the view converts from the file is kept for later views of the document and of its
  // copies, and taken from there: views of a store and of its edited copies convert each
  // unedited object once. Edited objects are always converted from the document; streams
  // (which carry their data) are never kept; the last four files are served, each with at
  // most 262,144 objects and about 32 MiB.
  static std::expected<std::unique_ptr<LazyStructure>, StructError> create(
      folium_cos::document::Document document, Kept kept = nullptr, bool share = false);

  const Dict& trailer() const override { return trailer_; }
  std::expected<const Object*, StructError> get_object(ObjId id) const override {
    return lookup(id);
  }
  bool encrypted() const override;
  // The page model's list (folium_model::page_list): the pages the edits reach.
  std::vector<ObjId> page_ids() const override;
  // A dictionary not converted yet has only the value asked for converted (kept for the
  // view's life); whether all of it would convert is still checked, as its conversion
  // would: readers that need one entry of every page (its comments, its resources) then
  // copy no more than that entry.
  std::expected<const Object*, StructError> get_entry(ObjId id,
                                                     std::string_view key) const override;

  // Object `id` as `get_object` gives it, failing the view as its conversion would, but
  // converted afresh and not kept when no lookup has kept it yet: a reader that only checks
  // an object (a page tree's node with tens of thousands of kids) holds it no longer than it
  // holds the answer. Null when the number is unknown or the object would not convert.
  std::shared_ptr<const Object> checked(ObjId id) const;

  // What a walk of the page tree takes from a node it only checks: whether the node is a
  // reference itself, and the reference its dictionary holds under `key`, if any.
  struct References {
    std::optional<ObjId> itself;
    std::optional<ObjId> under_key;
  };
  // Object `id` checked as `checked` checks it, failing the view when it would not convert,
  // but converted not even for the check when no lookup has kept it: the root of a long
  // document lists its tens of thousands of pages in one /Kids array. Nothing when the
  // number is unknown or the object would not convert.
  std::optional<References> checked_references(ObjId id, std::string_view key) const;

  // True once an object could not be loaded or converted: the inspection then starts
  // over on the qpdf side.
  bool conversion_failed() const { return conversion_failed_; }
  const folium_cos::document::Document& document() const { return document_; }

 protected:
  std::expected<const Object*, StructError> lookup(ObjId id) const override;

 private:
  // The view is used by one thread, so an entry needs no lock.
  // The values converted from the object-layer dictionary `source` while the whole
  // dictionary is not.
  struct Part {
    std::string key;
    std::unique_ptr<const Object> value;
  };
  // The values are read from `page`, the page walk's skim of a page object, while it
  // answers them, else from the whole object `source`.
  struct Parts {
    folium_cos::document::SharedObject source;
    std::optional<folium_model::PageObject> page;
    std::vector<Part> values;
  };
  // What a number holds once it is looked up, apart from its entry: most numbers of a large
  // file (content streams, fonts, images) are never looked up by the view.
  struct Held {
    std::shared_ptr<const Object> object;
    std::unique_ptr<Parts> parts;
  };
  // What the view holds of a number: nothing until it is looked up, then `Held` and two
  // marks, in one word (the marks in the bits the alignment of `Held` leaves clear). A large
  // file has an entry for every object; most are never looked up. `loaded` says the object
  // was tried once. `skim_converts` is set once the page walk's skim of the number was found
  // to convert whole, as the conversion of the whole object would: a page lacking what a
  // reader asks keeps nothing else, and every reader of every page would check it again.
  class Entry {
   public:
    Entry() = default;
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    bool loaded() const { return (bits_ & LOADED) != 0; }
    void mark_loaded() { bits_ |= LOADED; }
    bool skim_converts() const { return (bits_ & SKIM_CONVERTS) != 0; }
    void mark_skim_converts() { bits_ |= SKIM_CONVERTS; }
    Held& hold();
    const std::shared_ptr<const Object>* object() const {
      return held() ? &held()->object : nullptr;
    }
    Parts* parts() const { return held() ? held()->parts.get() : nullptr; }

   private:
    static constexpr std::uintptr_t LOADED = 1;
    static constexpr std::uintptr_t SKIM_CONVERTS = 2;
    static constexpr std::uintptr_t MARKS = LOADED | SKIM_CONVERTS;
    Held* held() const { return reinterpret_cast<Held*>(bits_ & ~MARKS); }
    std::uintptr_t bits_ = 0;
  };
  // The entry of `id` (its generation included), or null.
  Entry* entry_of(ObjId id) const;
  // Object `id` loaded and converted (from the shared conversions when they hold it), and
  // with `keep` handed to them; null, with the view failed, when it would not convert.
  std::shared_ptr<const Object> convert_entry(ObjId id, bool keep) const;
  LazyStructure(folium_cos::document::Document document, Dict trailer, Kept kept,
                std::shared_ptr<detail::SharedConversions> shared);

  folium_cos::document::Document document_;
  Kept kept_;
  std::shared_ptr<detail::SharedConversions> shared_;
  Dict trailer_;
  // The entries of the numbers of the cross-reference index, in its order, and of the
  // numbers only the document's edits hold, made as they are looked up.
  std::unique_ptr<Entry[]> entries_;
  mutable std::unordered_map<std::uint32_t, Entry> added_;
  // The two numbers found last, with the generation each answers to: readers of every page
  // ask for a page and its parent in turn.
  struct Recent {
    std::uint32_t num = 0;
    std::uint16_t gen = 0;
    Entry* entry = nullptr;
  };
  mutable Recent recent_[2];
  mutable bool conversion_failed_ = false;
};

}  // namespace folium_render::structure
