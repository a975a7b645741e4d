// Rich text: the small XHTML subset of XFA values read into paragraphs of styled runs.
// Everything outside the subset is read through for its text.

#include "reader.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::parse {

using namespace folium_xfa::model;

namespace {

// Reads XHTML content into paragraphs of runs, carrying the inherited style down with each
// element. A loop over an explicit stack opens paragraphs and appends runs to a shared reading
// state, and the final step removes the blank paragraphs this leaves behind. A style member
// without a value means that nothing has been declared for it, which differs from a declared
// false.
struct RichStyle {
  std::optional<double> size;
  std::optional<bool> bold, italic, underline;
};

// The two lists run in parallel, one flag for each paragraph, so paragraphs must be added through
// open.
struct Reading {
  std::vector<Paragraph> paragraphs;
  std::vector<bool> keep;  // a paragraph a line break opened survives being blank

  void open(std::optional<HAlign> align, bool keep_flag) {
    paragraphs.push_back(Paragraph{{}, align});
    keep.push_back(keep_flag);
  }
  void push_run(Run run) {
    // Text that comes before any paragraph element still needs a home, so one is opened for it.
    if (paragraphs.empty()) open(std::nullopt, false);
    paragraphs.back().runs.push_back(std::move(run));
  }
};

// The declarations of a style text, each name and value trimmed.
std::vector<std::pair<std::string_view, std::string_view>> declarations(std::string_view style) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  std::size_t from = 0;
  while (from <= style.size()) {
    std::size_t semi = style.find(';', from);
    // The last declaration needs no semicolon. Setting the end to the text's size puts the next
    // start one past it, which ends the loop.
    if (semi == std::string_view::npos) semi = style.size();
    const std::string_view piece = style.substr(from, semi - from);
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos)
      out.emplace_back(text::trim(piece.substr(0, colon)), text::trim(piece.substr(colon + 1)));
    from = semi + 1;
  }
  return out;
}

RichStyle styled(const RichStyle& inherited, std::optional<std::string_view> style) {
  RichStyle s = inherited;
  if (!style) return s;
  for (const auto& [name, value] : declarations(*style)) {
    if (name == "font-size") {
      const auto size = measure(value);
      // A size that cannot be read, or is not positive, clears the inherited size instead of
      // keeping it.
      s.size = size && *size > 0 ? size : std::nullopt;
    } else if (name == "font-style") {
      s.italic = value == "italic" || value == "oblique";
    } else if (name == "font-weight") {
      const auto n = text::parse_u64(value);
      // Numeric weights count as bold from 600 up, so "700" is bold and "500" is not. Any other
      // word, such as "normal", switches inherited bold off.
      s.bold = value == "bold" || (n && *n <= 0xFFFFFFFFu && *n >= 600);
    } else if (name == "text-decoration") {
      s.underline = value.find("underline") != std::string_view::npos;
    }
  }
  return s;
}

Run run_of(const RichStyle& style) {
  Run r;
  r.size = style.size;
  r.bold = style.bold;
  r.italic = style.italic;
  r.underline = style.underline;
  return r;
}

bool blank(const Paragraph& p) {
  // An embedded reference counts as content even when its run has no text.
  for (const Run& r : p.runs)
    if (r.embed || !text::trim(r.text).empty()) return false;
  return true;
}

// Walks the content with an explicit stack of elements still to finish, so that no
// nesting reaches the call stack; the depth bound keeps the content below 64 levels out.
struct Frame {
  xml::Node next;  // the next child to read
  RichStyle style;
  std::size_t depth;
  bool close_paragraph;  // a "p" opens a fresh paragraph after its content
};

void walk(xml::Node element, Reading& reading) {
  std::vector<Frame> stack;
  stack.push_back({element.first_child(), RichStyle{}, 0, false});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.next) {
      const bool close = top.close_paragraph;
      stack.pop_back();
      if (close) reading.open(std::nullopt, false);
      continue;
    }
    const xml::Node node = top.next;
    // The cursor moves on and the style and depth are copied before any push, because growing the
    // stack can move its frames and leave "top" dangling.
    top.next = node.next_sibling();
    const RichStyle style = top.style;
    const std::size_t depth = top.depth;
    if (node.is_text()) {
      if (!node.text().empty()) {
        Run r = run_of(style);
        r.text = std::string(node.text());
        reading.push_run(std::move(r));
      }
      continue;
    }
    if (!node.is_element()) continue;
    const std::string_view name = node.local_name();
    const std::size_t inner = depth + 1;
    // Content past the depth bound is skipped, but a paragraph element still opens its following
    // paragraph, so later text does not run into it.
    auto enter = [&](RichStyle s, bool close) {
      if (inner <= kMaxNodeDepth)
        stack.push_back({node.first_child(), s, inner, close});
      else if (close)
        reading.open(std::nullopt, false);
    };
    if (name == "br") {
      reading.open(std::nullopt, true);
    } else if (name == "p") {
      std::optional<HAlign> align;
      // The first alignment that can be read wins here, whereas in styled a later declaration
      // overrides an earlier one.
      if (const auto st = node.attribute("style"))
        for (const auto& [prop, value] : declarations(*st))
          if (prop == "text-align" && !align) align = parse_h_align(value);
      reading.open(align, false);
      enter(styled(style, node.attribute("style")), true);
    } else if (name == "span" || name == "font" || name == "div" || name == "a" || name == "b" ||
               name == "i" || name == "u") {
      RichStyle s = styled(style, node.attribute("style"));
      // The tag is applied after the style attribute and so wins over it: a "b" element with
      // font-weight normal is still bold.
      if (name == "b") s.bold = true;
      if (name == "i") s.italic = true;
      if (name == "u") s.underline = true;
      if (const auto embed = node.attribute_any("embed")) {
        Run r = run_of(s);
        // Leading hash signs are removed, so "#name" is stored as "name". The embed run goes in
        // before the element's own content.
        std::string_view target = *embed;
        while (!target.empty() && target.front() == '#') target.remove_prefix(1);
        r.embed = std::string(target);
        reading.push_run(std::move(r));
      }
      enter(s, false);
    } else {
      // An unknown element passes the inherited style on and its own style attribute is not read.
      enter(style, false);
    }
  }
}

}  // namespace

RichText parse_rich(xml::Node element) {
  Reading reading;
  if (element) walk(element, reading);
  RichText out;
  // For "A" in a p, a br, then "B" in a p, the walk leaves A, blank, kept blank, B, blank. Only
  // the br's blank survives between A and B, and the loop after this one drops trailing blanks,
  // kept or not.
  for (std::size_t i = 0; i < reading.paragraphs.size(); ++i)
    if (!blank(reading.paragraphs[i]) || reading.keep[i])
      out.paragraphs.push_back(std::move(reading.paragraphs[i]));
  while (!out.paragraphs.empty() && blank(out.paragraphs.back())) out.paragraphs.pop_back();
  return out;
}

}  // namespace folium_xfa::parse
