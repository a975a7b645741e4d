// The structure side of the checker: one walk of the tag tree, depth first in document
// order, on an explicit task stack of locations (a root and steps), deciding the
// alternate-text, table, list and heading rules as elements are entered and left.

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "check_parts.hpp"
#include "folium/a11y/alt.hpp"
#include "folium/a11y/finding_texts.hpp"
#include "src/walk.hpp"

namespace folium_a11y::structure {
namespace {

namespace text = finding_text;

constexpr std::size_t kMaxSpan = 10000;

// Where an object sits in the tree: a root and steps from it, so that no task holds a
// reference into an object between steps.
struct Loc {
  struct Kids {};
  struct Index {
    std::size_t i = 0;
  };
  using Step = std::variant<Kids, Index>;
  SharedObject root;
  std::vector<Step> steps;

  // Copies the path and leaves this one as it was: an Each task derives the path of one array item
  // after another from the same Loc.
  Loc with(Step step) const {
    Loc next = *this;
    next.steps.push_back(step);
    return next;
  }
  // Walks from the root again on each call and gives null once a step finds nothing, such as a
  // dictionary without K or an index past the end. References are not resolved on the way;
  // Walker::visit starts a new root for them. The pointer leads into the root object and is valid
  // only as long as that object lives.
  const Object* follow() const {
    const Object* at = root.get();
    for (const Step& step : steps) {
      if (!at) return nullptr;
      if (std::holds_alternative<Kids>(step)) {
        const Dict* d = at->dict_view();
        at = d ? d->get("K") : nullptr;
      } else {
        const auto* items = at->as_array();
        const std::size_t i = std::get<Index>(step).i;
        at = items && i < items->size() ? &(*items)[i] : nullptr;
      }
    }
    return at;
  }
};

// Structure types grouped by how the rules treat them: THead, TBody and TFoot are one kind, and
// Note, TOCI, FENote and BibEntry are another because they may hold a Lbl or LBody just as LI may.
enum class Kind : std::uint8_t {
  Figure,
  Formula,
  Table,
  Section,
  Row,
  HeaderCell,
  DataCell,
  List,
  ListItem,
  Label,
  ListBody,
  LabelHolder,
  Heading,
  Other,
};

// One open element. Walker::dict fills in type, page, alternate text and spans before
// Checks::enter runs; the four content and annotation flags grow while the kids are walked, so
// rules that need them wait for Checks::exit.
struct Frame {
  std::optional<std::size_t> page;
  std::string type;
  std::uint64_t seq = 0;
  std::size_t col_span = 1;
  std::size_t row_span = 1;
  std::optional<ObjRef> ref;
  Kind kind = Kind::Other;
  int level = 0;
  bool has_alt = false;
  bool ancestor_alt = false;
  bool has_summary = false;
  bool direct_content = false;
  bool direct_annot = false;
  bool content_below = false;
  bool annot_below = false;
};

std::pair<Kind, int> classify(std::string_view t) {
  static const std::unordered_map<std::string_view, Kind> kinds{
      {"Figure", Kind::Figure},      {"Formula", Kind::Formula},   {"Table", Kind::Table},
      {"THead", Kind::Section},      {"TBody", Kind::Section},     {"TFoot", Kind::Section},
      {"TR", Kind::Row},             {"TH", Kind::HeaderCell},     {"TD", Kind::DataCell},
      {"L", Kind::List},             {"LI", Kind::ListItem},       {"Lbl", Kind::Label},
      {"LBody", Kind::ListBody},     {"Note", Kind::LabelHolder},  {"TOCI", Kind::LabelHolder},
      {"FENote", Kind::LabelHolder}, {"BibEntry", Kind::LabelHolder},
  };
  // H1 to H6 give their number as the level, so H3 becomes level 3; H, H0 and H7 end up as Other
  // with level 0.
  if (t.size() == 2 && t[0] == 'H' && t[1] >= '1' && t[1] <= '6') return {Kind::Heading, t[1] - '0'};
  const auto found = kinds.find(t);
  return {found == kinds.end() ? Kind::Other : found->second, 0};
}

// Columns [start, end) that a cell of an earlier row still covers for `rows` more rows.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t rows = 0;
};

// Compares against the room left above b before adding, as the sum itself could wrap round to a
// small column number.
std::size_t add_sat(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

// The column bookkeeping of one open table.
struct Table {
  std::size_t frame = 0;
  std::optional<std::pair<std::size_t, std::size_t>> width;
  // Runs left by earlier rows, sorted and without overlap as end_row builds them; skip_runs relies
  // on that order to pass over them once per row.
  std::vector<Run> current;
  std::vector<Run> started;
  std::size_t cursor = 0;
  std::size_t run_cursor = 0;
  bool has_th = false;

  void start_row() {
    cursor = 0;
    run_cursor = 0;
    started.clear();
  }
  // Moves the cursor to the first column not covered from above. With runs [0, 1) and [1, 3) and
  // the cursor at 0, it goes to 1 and then to 3; with a single run [2, 3) it stays at 0, as a cell
  // can start there.
  void skip_runs() {
    while (run_cursor < current.size()) {
      const Run& r = current[run_cursor];
      if (r.end <= cursor) {
        ++run_cursor;
      } else if (cursor < r.start) {
        break;
      } else {
        cursor = r.end;
        ++run_cursor;
      }
    }
  }
  // A cell starts at the first free column. At column 1, with two columns and a row span of 3, it
  // leaves the run [1, 3) for 2 more rows and the cursor at 3.
  void place(std::size_t cols, std::size_t rows) {
    skip_runs();
    const std::size_t end = add_sat(cursor, cols);
    if (rows > 1) started.push_back({cursor, end, rows - 1});
    cursor = end;
  }
  static std::size_t left_at(const std::vector<Run>& runs, std::size_t u) {
    for (const Run& r : runs)
      if (r.start <= u && u < r.end) return r.rows;
    return 0;
  }
  void end_row() {
    // Lets runs at the right edge count toward the width. If row one has two cells and the second
    // spans two rows, row two with its one cell stops at 1 and is moved on to 2, so both rows are
    // 2 wide.
    skip_runs();
    width = width ? std::pair{std::min(width->first, cursor), std::max(width->second, cursor)}
                  : std::pair{cursor, cursor};
    // The starts and ends of both lists cut the row into pieces inside which the cover does not
    // change, so testing the left edge of a piece settles the whole of it.
    std::vector<std::size_t> bounds;
    for (const auto* list : {&current, &started})
      for (const Run& r : *list) {
        bounds.push_back(r.start);
        bounds.push_back(r.end);
      }
    std::ranges::sort(bounds);
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::vector<Run> next;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
      const std::size_t u = bounds[i];
      const std::size_t old = left_at(current, u);
      // A run from above has used up one row, while a run started here already leaves out its own
      // row. Where both cover a piece the longer one wins, so 3 left above and 1 started give 2.
      const std::size_t rows = std::max(old > 0 ? old - 1 : 0, left_at(started, u));
      if (rows == 0) continue;
      if (!next.empty() && next.back().end == u && next.back().rows == rows)
        next.back().end = bounds[i + 1];
      else
        next.push_back({u, bounds[i + 1], rows});
    }
    current = std::move(next);
    started.clear();
  }
};

struct Kept {
  Finding finding;
  std::uint64_t seq = 0;
};
bool kept_before(const Kept& a, const Kept& b) { return a.seq < b.seq; }

struct Found {
  std::vector<Kept> heap;  // max-heap by sequence number
  std::size_t count = 0;

  // Keeps the kKeptFindings findings that come earliest in the document, while count goes on for
  // those dropped. An element that closes late can still displace a kept one, because its number
  // was given when it was entered.
  void record(Kept kept) {
    if (count < std::numeric_limits<std::size_t>::max()) ++count;
    if (heap.size() < kKeptFindings) {
      heap.push_back(std::move(kept));
      std::ranges::push_heap(heap, kept_before);
      return;
    }
    if (kept.seq >= heap.front().seq) return;
    std::ranges::pop_heap(heap, kept_before);
    heap.back() = std::move(kept);
    std::ranges::push_heap(heap, kept_before);
  }
  std::pair<std::vector<Finding>, std::size_t> into_result() && {
    std::ranges::sort(heap, kept_before);
    std::vector<Finding> out;
    out.reserve(heap.size());
    for (Kept& k : heap) out.push_back(std::move(k.finding));
    return {std::move(out), count};
  }
};

// Page indices count from 0 and the text shows them from 1, so index 0 reads as page 1. An element
// with no known page takes the other template and gets no {p} argument.
Kept worded(const Frame& frame, std::string_view what, std::vector<FindingArg> args) {
  args.emplace_back("{ty}", frame.type);
  if (frame.page) args.emplace_back("{p}", std::to_string(*frame.page + 1));
  const std::string_view templ = frame.page ? text::kElementOnPage : text::kElement;
  Finding f = Finding::nested(frame.page, templ, what, std::move(args));
  f.element = frame.ref;
  return {std::move(f), frame.seq};
}

// The rule state of the walk: the open tables, the findings of each enabled rule and the
// last heading level.
struct Checks {
  std::vector<Table> tables;
  // Holds entries for the enabled rules alone; record drops a finding whose rule has none.
  std::map<Rule, Found> found;
  int last_heading = 0;

  void record(Rule rule, const Frame& frame, std::string_view what,
              std::vector<FindingArg> args = {}) {
    const auto at = found.find(rule);
    if (at == found.end()) return;
    at->second.record(worded(frame, what, std::move(args)));
  }
  static Kind kind_at(const std::vector<Frame>& frames, std::size_t n, std::size_t up) {
    return up <= n && up > 0 ? frames[n - up].kind : Kind::Other;
  }
  static bool has(std::size_t n, std::size_t up) { return up <= n && up > 0; }
  // The index of the Table frame a row at index n belongs to (parent or grandparent).
  static std::optional<std::size_t> row_table(const std::vector<Frame>& frames, std::size_t n) {
    if (has(n, 1) && kind_at(frames, n, 1) == Kind::Table) return n - 1;
    if (has(n, 2) && kind_at(frames, n, 1) == Kind::Section &&
        kind_at(frames, n, 2) == Kind::Table)
      return n - 2;
    return std::nullopt;
  }
  // Null when the row belongs to no table, or not to the innermost open one; its cells are then
  // left out of the column count.
  Table* open_table(std::optional<std::size_t> frame) {
    return frame && !tables.empty() && tables.back().frame == *frame ? &tables.back() : nullptr;
  }

  void enter(const std::vector<Frame>& frames, std::size_t n, const Frame& e);
  void exit(const std::vector<Frame>& frames, std::size_t n, const Frame& e);
};

void Checks::enter(const std::vector<Frame>& frames, std::size_t n, const Frame& e) {
  const bool parent = n > 0;
  const Kind up = parent ? frames[n - 1].kind : Kind::Other;
  if (e.has_alt && e.ancestor_alt)
    record(Rule::NestedAlternateText, e, text::kInnerAlt);
  switch (e.kind) {
    case Kind::Figure:
      if (!e.has_alt && !e.ancestor_alt) record(Rule::FiguresAlternateText, e, text::kNoAlt);
      break;
    case Kind::Formula:
      if (!e.has_alt && !e.ancestor_alt)
        record(Rule::OtherElementsAlternateText, e, text::kNoAlt);
      break;
    case Kind::Table:
      tables.push_back({.frame = n});
      if (!e.has_summary) record(Rule::Summary, e, text::kNoSummary);
      break;
    case Kind::Row:
      // A section as parent is enough here, whereas row_table also asks for a Table above the
      // section before columns are counted.
      if (!parent || (up != Kind::Table && up != Kind::Section))
        record(Rule::Rows, e, text::kRowOutside);
      if (Table* t = open_table(row_table(frames, n))) t->start_row();
      break;
    case Kind::HeaderCell:
    case Kind::DataCell:
      if (!parent || up != Kind::Row) {
        record(Rule::ThAndTd, e, text::kCellOutside);
      } else if (Table* t = open_table(row_table(frames, n - 1))) {
        t->place(e.col_span, e.row_span);
        if (e.kind == Kind::HeaderCell) t->has_th = true;
      }
      break;
    case Kind::ListItem:
      if (!parent || up != Kind::List) record(Rule::ListItems, e, text::kItemOutside);
      break;
    case Kind::Label:
    case Kind::ListBody:
      if (!parent || (up != Kind::ListItem && up != Kind::LabelHolder))
        record(Rule::LblAndLBody, e, text::kLabelOutside);
      break;
    case Kind::Heading:
      // After H2, an H3 or a return to H1 passes, while H4 is reported since 2 + 1 < 4. Before the
      // first heading last_heading is 0, so a first H1 passes and a first H2 is reported.
      if (last_heading + 1 < e.level) {
        if (last_heading == 0)
          record(Rule::AppropriateNesting, e, text::kFirstHeadingSkips,
                 {{"{n}", std::to_string(e.level)}});
        else
          record(Rule::AppropriateNesting, e, text::kHeadingSkips,
                 {{"{n}", std::to_string(e.level)}, {"{d}", std::to_string(last_heading)}});
      }
      // Set even after a finding, so the sequence H1, H2, H4, H5 reports H4 alone.
      last_heading = e.level;
      break;
    default: break;
  }
}

// Runs after the frame has been popped, so e is no longer in frames and n equals its size; the
// parent is still found at n - 1.
void Checks::exit(const std::vector<Frame>& frames, std::size_t n, const Frame& e) {
  if (e.kind == Kind::Table && !tables.empty() && tables.back().frame == n) {
    const Table t = std::move(tables.back());
    tables.pop_back();
    if (!t.has_th) record(Rule::Headers, e, text::kNoHeaderCells);
    if (t.width && t.width->first != t.width->second)
      record(Rule::Regularity, e, text::kUnevenRows,
             {{"{min}", std::to_string(t.width->first)}, {"{max}", std::to_string(t.width->second)}});
  }
  if (e.kind == Kind::Row)
    if (Table* t = open_table(row_table(frames, n))) t->end_row();
  if (e.has_alt) {
    if (!e.direct_content && !e.content_below)
      record(Rule::AssociatedWithContent, e, text::kAltWithoutContent);
    if (e.direct_annot || e.annot_below)
      record(Rule::HidesAnnotation, e, text::kAltHidesAnnotation);
  }
}

struct Visit {
  Loc loc;
  std::size_t depth = 0;
  std::optional<std::size_t> page;
};
// An array under way, visited one item at a time, so that a long K puts one task on the stack
// rather than one for each item.
struct Each {
  Loc loc;
  std::size_t next = 0;
  std::size_t count = 0;
  std::size_t depth = 0;
  std::optional<std::size_t> page;
};
struct Exit {};
using Task = std::variant<Visit, Each, Exit>;

// The walk state: the document, its role map and pages, the references walked, the open
// elements and the tasks still to do.
struct Walker {
  const Document& doc;
  Dict role_map;
  std::unordered_map<ObjRef, std::size_t> pages;
  // Lets a reference be entered once, which ends cycles and keeps an element listed twice from
  // being reported twice.
  std::unordered_set<ObjRef> walked;
  std::vector<Frame> frames;
  std::vector<Task> tasks;
  std::uint64_t counter = 0;
  Checks& checks;

  bool has_text(const Dict& d, std::string_view key) const {
    return content::text_of(doc, d, key).has_value();
  }
  std::vector<Dict> attr_dicts(const Dict& d) const {
    std::vector<Dict> out;
    const Object* a = d.get("A");
    if (!a) return out;
    const auto resolved = doc.resolve(*a);
    if (const auto* items = resolved->as_array()) {
      for (const Object& item : *items)
        if (auto dict = doc.dict(item)) out.push_back(std::move(*dict));
    } else if (const Dict* one = resolved->dict_view()) {
      out.push_back(*one);
    }
    return out;
  }
  // The first dictionary with the key decides. A value that is not a number gives 1, a value of 0
  // or less is raised to 1, and 20000 is cut to kMaxSpan.
  static std::size_t span(const std::vector<Dict>& attrs, std::string_view key) {
    for (const Dict& d : attrs) {
      const Object* v = d.get(key);
      if (!v) continue;
      const auto k = v->kind();
      const auto n = (k == Object::Kind::Integer || k == Object::Kind::Real) ? v->as_int()
                                                                             : std::nullopt;
      if (!n) return 1;
      return static_cast<std::size_t>(std::clamp<std::int64_t>(*n, 1, kMaxSpan));
    }
    return 1;
  }
  void mark_content(bool annotation) {
    if (frames.empty()) return;
    frames.back().direct_content = true;
    if (annotation) frames.back().direct_annot = true;
  }

  void dict(const Loc& loc, std::size_t depth, std::optional<std::size_t> page,
            std::optional<ObjRef> ref);
  void visit(const Visit& v);
  void step();
};

void Walker::dict(const Loc& loc, std::size_t depth, std::optional<std::size_t> page,
                  std::optional<ObjRef> ref) {
  const Object* at = loc.follow();
  const Dict* d = at ? at->dict_view() : nullptr;
  if (!d) return;
  if (const Object* type = d->get("Type"); type && type->as_name()) {
    const auto t = *type->as_name();
    if (t == "MCR") return mark_content(false);
    if (t == "OBJR") {
      bool annotation = false;
      if (const auto obj = d->reference("Obj")) {
        const auto target = doc.get(obj->num);
        const Dict* td = target->dict_view();
        annotation = td && td->contains("Subtype") && td->contains("Rect");
      }
      return mark_content(annotation);
    }
  }
  const Object* s = d->get("S");
  const auto name = s ? s->as_name() : std::nullopt;
  if (!name) return;
  Frame f;
  f.page = page;
  // A Pg that is not among the known pages leaves the inherited page in place.
  if (const auto pg = d->reference("Pg"))
    if (const auto found = pages.find(*pg); found != pages.end()) f.page = found->second;
  f.has_alt = has_text(*d, "Alt") || has_text(*d, "ActualText");
  f.type = alt::standard(doc, role_map, *name);
  std::tie(f.kind, f.level) = classify(f.type);
  if (f.kind == Kind::Table || f.kind == Kind::HeaderCell || f.kind == Kind::DataCell) {
    const auto attrs = attr_dicts(*d);
    f.has_summary = std::ranges::any_of(attrs, [](const Dict& a) { return a.contains("Summary"); });
    f.col_span = span(attrs, "ColSpan");
    f.row_span = span(attrs, "RowSpan");
  }
  // Must run before the push below, while the last frame is still the parent.
  f.ancestor_alt = !frames.empty() && (frames.back().has_alt || frames.back().ancestor_alt);
  f.seq = counter;
  if (counter < std::numeric_limits<std::uint64_t>::max()) ++counter;
  f.ref = ref;
  const bool kids = d->contains("K");
  const std::size_t n = frames.size();
  frames.push_back(std::move(f));
  checks.enter(frames, n, frames.back());
  // Tasks run last in, first out: Exit goes in first so that it comes up after the kids and
  // whatever tasks they add.
  tasks.emplace_back(Exit{});
  if (kids) tasks.emplace_back(Visit{loc.with(Loc::Kids{}), depth + 1, frames.back().page});
}

void Walker::visit(const Visit& v) {
  if (v.depth > kMaxDepth) return;
  const Object* at = v.loc.follow();
  if (!at) return;
  switch (at->kind()) {
    case Object::Kind::Integer: mark_content(false); break;
    case Object::Kind::Array:
      if (const auto size = at->as_array()->size(); size > 0)
        tasks.emplace_back(Each{v.loc, 0, size, v.depth + 1, v.page});
      break;
    case Object::Kind::Dictionary: dict(v.loc, v.depth, v.page, std::nullopt); break;
    case Object::Kind::Reference: {
      const ObjRef ref = *at->as_ref();
      if (!walked.insert(ref).second) break;
      auto object = doc.get(ref.num);
      if (!object->dict_view()) break;
      // The path starts afresh at the referenced object, so it does not grow with the depth of the
      // tree, whereas the depth count carries on.
      dict(Loc{std::move(object), {}}, v.depth, v.page, ref);
      break;
    }
    default: break;
  }
}

void Walker::step() {
  // Moved out first, because handling the task may push others and move the vector's storage.
  Task task = std::move(tasks.back());
  tasks.pop_back();
  if (auto* v = std::get_if<Visit>(&task)) return visit(*v);
  if (auto* e = std::get_if<Each>(&task)) {
    const std::size_t i = e->next;
    // The array's own task goes back below the item's, so one item is finished before the next
    // begins. For three items it is put back twice and is gone when the third is visited.
    if (i + 1 < e->count) {
      Each again = *e;
      again.next = i + 1;
      tasks.emplace_back(std::move(again));
    }
    tasks.emplace_back(Visit{e->loc.with(Loc::Index{i}), e->depth, e->page});
    return;
  }
  if (frames.empty()) return;
  Frame popped = std::move(frames.back());
  frames.pop_back();
  if (!frames.empty()) {
    Frame& parent = frames.back();
    // One step up per closing element is enough to carry content to the outermost ancestor, as
    // parents close after their kids.
    parent.content_below = parent.content_below || popped.direct_content || popped.content_below;
    parent.annot_below = parent.annot_below || popped.direct_annot || popped.annot_below;
  }
  checks.exit(frames, frames.size(), popped);
}

bool structure_rule(Rule r) {
  // Depends on the order of Rule: the values from FiguresAlternateText up to RULE_COUNT are taken
  // as this walk's.
  return static_cast<std::size_t>(r) >= static_cast<std::size_t>(Rule::FiguresAlternateText) &&
         static_cast<std::size_t>(r) < RULE_COUNT;
}

}  // namespace

SharedObject struct_root(const Document& doc) {
  const auto root = doc.root();
  if (!root) return nullptr;
  const auto catalog = doc.get(root->num);
  const Dict* entries = catalog->dict_view();
  const Object* tree = entries ? entries->get("StructTreeRoot") : nullptr;
  if (!tree) return nullptr;
  auto resolved = doc.resolve(*tree);
  return resolved->dict_view() ? resolved : nullptr;
}

// Each enabled structure rule gets an entry, in the order of Rule, with an empty list and a count
// of 0 if nothing was found or the document has no tag tree. An empty result means that no
// structure rule was asked for.
std::vector<std::pair<Rule, std::pair<std::vector<Finding>, std::size_t>>> run(
    const Document& doc, const Options& options) {
  Checks checks;
  for (Rule r : options.rules)
    if (structure_rule(r)) checks.found.emplace(r, Found{});
  std::vector<std::pair<Rule, std::pair<std::vector<Finding>, std::size_t>>> out;
  if (checks.found.empty()) return out;
  if (auto root = struct_root(doc); root && root->dict_view()->contains("K")) {
    Walker walker{doc, {}, detail::page_indices(doc), {}, {}, {}, 0, checks};
    walker.role_map = alt::role_map(doc, *root->dict_view());
    // Has to follow the role map, since root is moved away here.
    walker.tasks.emplace_back(Visit{Loc{std::move(root), {Loc::Kids{}}}, 0, std::nullopt});
    while (!walker.tasks.empty()) walker.step();
  }
  for (auto& [rule, found] : checks.found) out.emplace_back(rule, std::move(found).into_result());
  return out;
}

}  // namespace folium_a11y::structure
