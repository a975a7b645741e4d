#pragma once
// The pages of a document's page tree with their inherited attributes, and the geometry
// every page operation asks for: boxes, rotation, user unit, displayed size and the
// matrix between the displayed page and PDF user space. Read-only; nothing here fails.

#include <compare>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"

namespace folium_model {

using folium_content::Matrix;
using folium_content::Rect;
using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// US Letter in points: the media box of a page that has no readable one.
inline constexpr Rect DEFAULT_MEDIA_BOX{0, 0, 612, 792};

// A width and height in 1/72 inch.
struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A page object that the walk read for the entries it needs (`SKIMMED_KEYS`), skimming
// over the others (resources, content details, thumbnails and the like): the first ask for
// one of those reads the object whole, once, for every holder of the page and every reader
// of the kept tree objects.
struct SkimRead;

// The entries the walk reads from each page object.
inline constexpr std::string_view SKIMMED_KEYS[] = {"Type",     "Parent",  "Kids",   "Count",
                                                    "MediaBox", "CropBox", "Rotate", "UserUnit",
                                                    "Annots",   "Contents"};

// The entries the page list's readers ask of every page, found at once: each is what
// `PageDict::get` gives under its key (null when absent; MediaBox, CropBox and Rotate that the
// page lacks come from its nearest ancestor, as there).
struct PageEntries {
  const Object* type = nullptr;
  const Object* parent = nullptr;
  const Object* kids = nullptr;
  const Object* count = nullptr;
  const Object* media_box = nullptr;
  const Object* crop_box = nullptr;
  const Object* rotate = nullptr;
  const Object* user_unit = nullptr;
};

// A page's dictionary as a walk lists it: the page object's own dictionary, shared with the
// object the walk read, or, when an ancestor sets Resources, MediaBox, CropBox or Rotate that
// the page lacks, a copy with those filled in; or a skimmed page, which answers the walk's
// keys from what the walk read and is read whole on the first need of another entry. Reads
// like a `const Dict&`; a large document's pages then hold no second copy of every page
// object.
class PageDict {
 public:
  PageDict() : PageDict(Dict{}) {}
  // A dictionary of its own.
  PageDict(Dict own)  // NOLINT(google-explicit-constructor): reads as the Dict it holds
      : holder_(std::make_shared<const Dict>(std::move(own))),
        at_(reinterpret_cast<std::uintptr_t>(holder_.get())) {}
  // `dict`, which `holder` keeps alive.
  PageDict(std::shared_ptr<const void> holder, const Dict& dict)
      : holder_(std::move(holder)), at_(reinterpret_cast<std::uintptr_t>(&dict)) {}
  // The skimmed page `read` below ancestors that set `inherited` (never null).
  PageDict(std::shared_ptr<const SkimRead> read, std::shared_ptr<const Dict> inherited);

  operator const Dict&() const { return value(); }  // NOLINT(google-explicit-constructor)
  // The whole dictionary (a skimmed page is read whole).
  const Dict& value() const { return skim() ? skimmed_value() : *dict(); }
  // Whether the page is skimmed and not read whole yet.
  bool skimmed() const;

  const Object* get(std::string_view key) const {
    return skim() ? skimmed_get(key) : dict()->get(key);
  }
  bool contains(std::string_view key) const { return get(key) != nullptr; }
  // `get` of each of `PageEntries`' keys, in one look (a skimmed page is not read whole).
  PageEntries entries() const;
  std::optional<std::int64_t> integer(std::string_view key) const {
    const Object* v = get(key);
    return v ? v->as_int() : std::nullopt;
  }
  std::optional<std::string_view> name(std::string_view key) const {
    const Object* v = get(key);
    return v ? v->as_name() : std::nullopt;
  }
  std::optional<ObjRef> reference(std::string_view key) const {
    const Object* v = get(key);
    return v ? v->as_ref() : std::nullopt;
  }
  const std::vector<Dict::Pair>& iter() const { return value().iter(); }
  std::vector<Dict::Pair>::const_iterator begin() const { return value().begin(); }
  std::vector<Dict::Pair>::const_iterator end() const { return value().end(); }
  std::size_t size() const { return value().size(); }
  bool empty() const { return value().empty(); }

  // Sets `key` in a dictionary of its own; a shared one is left as it is.
  void set(std::string_view key, Object value) {
    Dict own = this->value();
    own.set(key, std::move(value));
    *this = PageDict(std::move(own));
  }

  friend bool operator==(const PageDict& a, const PageDict& b) { return a.value() == b.value(); }
  friend bool operator==(const PageDict& a, const Dict& b) { return a.value() == b; }

 private:
  const Object* skimmed_get(std::string_view key) const;
  const Dict& skimmed_value() const;

  // The dictionary, or the skimmed page when the lowest bit is set: one word for either, as
  // a long document holds one for every page.
  static constexpr std::uintptr_t SKIMMED = 1;
  const SkimRead* skim() const {
    return (at_ & SKIMMED) != 0 ? reinterpret_cast<const SkimRead*>(at_ & ~SKIMMED) : nullptr;
  }
  const Dict* dict() const {
    return (at_ & SKIMMED) != 0 ? nullptr : reinterpret_cast<const Dict*>(at_);
  }

  std::shared_ptr<const void> holder_;
  std::uintptr_t at_ = 0;
  std::shared_ptr<const Dict> inherited_;  // a skimmed page's
};

// One page: its object and its dictionary in which Resources, MediaBox, CropBox and Rotate
// that the page lacks are filled in from its nearest ancestor.
struct Page {
  ObjRef reference;
  PageDict dict;
  // Where the tree lists it: the inner node whose /Kids holds the reference, and the
  // index there. An object listed at several places gives a page for each place.
  ObjRef parent;
  std::size_t slot = 0;
  // The inheritable values its ancestors set, nearest winning, in the order met from the
  // top (shared between siblings); never null in a walk's pages.
  std::shared_ptr<const Dict> inherited;

  // The crop box clipped to the media box (the media box when that leaves nothing).
  Rect crop(const Document& doc) const;
  // 0, 90, 180 or 270: Rotate reduced into a turn and rounded down to a quarter.
  int rotation(const Document& doc) const;
  // UserUnit clamped into [1, 75000]; 1 when absent or unreadable.
  double user_unit(const Document& doc) const;
  // The page as displayed: crop box times user unit, swapped for 90 and 270.
  Size display_size(const Document& doc) const;
  // Maps view space (origin at the displayed page's lower left, y up, 1/72 inch) to user
  // space; its inverse maps user space to view space.
  Matrix view_matrix(const Document& doc) const;
};

// What a walk met in the tree's shape that other readers may refuse, though the walk lists
// the pages around it.
struct TreeShape {
  // The first node met again below itself: its branch was cut there, the pages listed
  // before it kept.
  std::optional<ObjRef> loop;
  // A branch nested deeper than `MAX_TREE_DEPTH` inner nodes: the pages below that depth
  // were left out.
  bool too_deep = false;
  // The catalog's /Pages named a page, not an inner node: the walk started from the inner
  // nodes above it that list it (or from the page alone).
  bool root_moved = false;
  // Some inner node's /Count is not the number of pages listed below it.
  bool counts_differ = false;
  // The most inner nodes met on one path from the root.
  std::size_t depth = 0;

  // Whether a reader that trusts /Count, allows a modest nesting and has no cycle test of
  // its own reads the same pages: none of the above, and at most `PLAIN_DEPTH` levels.
  static constexpr std::size_t PLAIN_DEPTH = 32;
  bool plain() const {
    return !loop && !too_deep && !root_moved && !counts_differ && depth <= PLAIN_DEPTH;
  }
  friend bool operator==(const TreeShape&, const TreeShape&) = default;
};

// The deepest nesting of inner nodes a walk descends: generous beside the trees files hold,
// while a chain of nodes deeper than this is a damaged or hostile file.
inline constexpr std::size_t MAX_TREE_DEPTH = 1024;

// The pages of one walk, never changed once made. Lists are shared: walks of stores whose
// page trees read the same objects give the same list, and the list after an edit of a few
// page objects holds every other page of the list before it: it is that list with the few
// pages put in their places, not a copy of every entry.
class PageList {
 public:
  using Shared = std::shared_ptr<const Page>;

  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Page;
    using difference_type = std::ptrdiff_t;
    using pointer = const Page*;
    using reference = const Page&;
    iterator() = default;
    iterator(const PageList* list, difference_type at) : list_(list), at_(at) {}
    const Page& operator*() const { return (*list_)[static_cast<std::size_t>(at_)]; }
    const Page* operator->() const { return &**this; }
    const Page& operator[](difference_type n) const {
      return (*list_)[static_cast<std::size_t>(at_ + n)];
    }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++at_;
      return was;
    }
    iterator& operator--() {
      --at_;
      return *this;
    }
    iterator operator--(int) {
      iterator was = *this;
      --at_;
      return was;
    }
    iterator& operator+=(difference_type n) {
      at_ += n;
      return *this;
    }
    iterator& operator-=(difference_type n) {
      at_ -= n;
      return *this;
    }
    friend iterator operator+(iterator i, difference_type n) { return i += n; }
    friend iterator operator+(difference_type n, iterator i) { return i += n; }
    friend iterator operator-(iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const iterator&, const iterator&) = default;
    friend auto operator<=>(const iterator&, const iterator&) = default;

   private:
    const PageList* list_ = nullptr;
    difference_type at_ = 0;
  };

  // One page put in place of the page at `index` of a list.
  struct Patch {
    std::uint32_t index = 0;
    Shared page;
  };

  PageList() = default;
  explicit PageList(std::vector<Shared> pages, bool direct_kids = false,
                    bool childless_inner = false, bool stream_nodes = false,
                    TreeShape shape = {})
      : pages_(std::move(pages)),
        direct_kids_(direct_kids),
        childless_inner_(childless_inner),
        stream_nodes_(stream_nodes),
        shape_(std::move(shape)) {}
  // The pages of `base` with `patches` (ascending by index, each index once, each below
  // `base`'s size) in their places, and `base`'s other findings but `stream_nodes`. A
  // patched base lends its own base: the list made never reaches through more than one.
  PageList(std::shared_ptr<const PageList> base, std::vector<Patch> patches, bool stream_nodes);

  std::size_t size() const { return base_ ? base_->pages_.size() : pages_.size(); }
  bool empty() const { return size() == 0; }
  const Page& operator[](std::size_t i) const { return *shared(i); }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, static_cast<std::ptrdiff_t>(size())); }
  // The shared page at `i`, to keep beyond the list.
  const Shared& shared(std::size_t i) const { return base_ ? patched(i) : pages_[i]; }
  // True when the walk met a dictionary written directly inside a /Kids array: such a kid
  // has no object of its own and contributes no page until it is given one
  // (`number_direct_kids`).
  bool has_direct_kids() const { return direct_kids_; }
  // True when the walk met a /Type /Pages node without /Kids: it lists no page.
  bool has_childless_inner() const { return childless_inner_; }
  // True when the walk read a node of the tree (its root, an inner node or a page) that is
  // a stream and took the stream's dictionary: readers that take only dictionaries refuse
  // such a tree. A list patched from such a walk keeps it.
  bool has_stream_nodes() const { return stream_nodes_; }
  // What the walk met in the tree's shape.
  const TreeShape& shape() const { return shape_; }

 private:
  const Shared& patched(std::size_t i) const;

  std::vector<Shared> pages_;  // a list of its own (empty when it patches a base)
  std::shared_ptr<const PageList> base_;
  std::vector<Patch> patches_;  // ascending by index
  bool direct_kids_ = false;
  bool childless_inner_ = false;
  bool stream_nodes_ = false;
  TreeShape shape_;
};

// The pages in page-tree order, one for each place the tree lists a page at, as other
// readers count them: a page object listed twice is two pages. A node that is its own
// ancestor is not descended again, so cycles end, and at most 1,000,000 places are
// examined; nor is a node nested deeper than `MAX_TREE_DEPTH`. The count comes from the
// kids walked, never from /Count. A catalog whose /Pages names a page is read from the
// inner nodes above that page that list it. An unreadable catalog or tree root gives no
// pages. `TreeShape` tells what the walk met.
//
// The last walks of each file are remembered with the objects they read, and a later walk
// of any copy of the store gives a remembered list while those objects are unchanged:
// objects read from the file stay the same while the number is not edited, an edited one
// must be the very object the walk saw. When only page objects changed (say a page got an
// annotation or a turn), only those pages are read again; a change of the catalog, an
// inner node, an indirect Kids array or a page that stops being a page walks the tree
// again. So repeated walks of a large document do not copy every page dictionary again.
std::shared_ptr<const PageList> page_list(const Document& doc);

// Gives every dictionary written directly inside a /Kids array of the page tree an object
// number of its own in `doc` (its /Parent set to the node that lists it) and lists it in
// /Kids by reference, as qpdf does: such pages then list, draw and edit like any page. A
// repair note tells how many there were; returns that number (0, and nothing changed, for
// a tree without them). Costs one page walk, which later walks of an unchanged tree take.
std::size_t number_direct_kids(Document& doc);

// Records a repair note in `doc` for each defect of its tree's shape that the walk mended:
// a branch that loops back to an ancestor (skipped), and a branch nested deeper than
// `MAX_TREE_DEPTH` (its pages left out). Returns how many notes were added.
std::size_t note_tree_shape(Document& doc);

// `page_list` as copies of the pages.
std::vector<Page> pages(const Document& doc);

// The references of `page_list`, for the form, comment and link readers.
std::vector<ObjRef> page_refs(const Document& doc);

// Gives page `index` an object of its own when its object is listed at more than one
// place: a copy of the dictionary (its /Annots list copied too) under a new number, with
// this place's /Kids entry rewritten to it, so that changing this page leaves the others
// as they were. Every edit of one page calls this first. Gives the page's reference (the
// copy's when one was made); nothing when there is no such page or its place in the tree
// cannot be rewritten.
std::optional<ObjRef> own_page(Document& doc, std::size_t index);

// The entries of page object `num` of `doc` as its own dictionary holds them (nothing
// inherited), for readers that ask a few entries of every page: a page the walk skimmed
// answers the walk's keys without being read whole. Reads as `tree_object` otherwise.
class PageObject {
 public:
  // The entry `key`, or null (also when the object is no dictionary).
  const Object* get(std::string_view key) const;
  // Whether the object is a dictionary or a stream (whose dictionary `get` reads).
  bool has_dict() const { return skimmed_ || dict_; }
  // Whether the walk skimmed the page, and then whether `get(key)` answers without reading
  // it whole, and the deepest nesting of the values it stepped over
  // (`folium_cos::document::Skimmed::deepest`).
  bool skimmed() const { return skimmed_ != nullptr; }
  bool answers(std::string_view key) const;
  std::size_t skipped_depth() const;
  // Whether `each` holds for every entry the walk read of a skimmed page (its own, nothing
  // inherited); false for a page not skimmed.
  bool all_skimmed_entries(bool (*each)(const Object&)) const;

 private:
  friend PageObject page_object(const Document& doc, std::uint32_t num);
  friend std::optional<PageObject> skimmed_page_object(const Document& doc, std::uint32_t num);
  std::shared_ptr<const SkimRead> skimmed_;
  folium_cos::document::SharedObject object_;
  const Dict* dict_ = nullptr;
};
PageObject page_object(const Document& doc, std::uint32_t num);
// Page object `num` as the walks of another store of `doc`'s bytes skimmed it, for a reader
// of a copy of that store under another decoding limit (a structure view): only when `doc`
// would load the very object (its number unedited, the same cross-reference table and
// decryption, and for a member of an object stream, a stream that decodes within `doc`'s
// limit). Nothing otherwise, also when no walk skimmed it.
std::optional<PageObject> skimmed_page_object(const Document& doc, std::uint32_t num);

// Object `num` of `doc` as page walks of its bytes kept it, or null when none did or the
// number is edited in `doc`. Readers of the page tree look here before loading it, so that
// a tree larger than the document's object cache is read from the file once.
folium_cos::document::SharedObject kept_tree_object(const Document& doc, std::uint32_t num);
// `kept_tree_object` for many numbers of one document: the walks' objects are found once,
// not at every number. Null when no walk of `doc`'s bytes kept any; `doc` must outlive it.
std::function<folium_cos::document::SharedObject(std::uint32_t)> kept_tree_objects(
    const Document& doc);
// Object `num` of `doc` for a reader of its page tree or its pages: the kept object, else
// the document's own (`Document::get`). Every walk of the pages after the first then
// parses nothing again, however small the document's object cache is.
folium_cos::document::SharedObject tree_object(const Document& doc, std::uint32_t num);

// A rectangle from an array of four numbers (references followed, other elements left
// out), normalised so that x0 <= x1 and y0 <= y1; nothing for anything else.
std::optional<Rect> rect(const Document& doc, const Object* obj);

}  // namespace folium_model
