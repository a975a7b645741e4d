// The custom stamps' settings form: the canonical Base64 codec of their bytes and the
// reader of "custom_stamps", which goes through the JSON event interface because the
// document reader keeps the last of a repeated member where a repeated member must make
// its element unreadable.

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "folium/platform/base64.hpp"
#include "folium/ui/comments/stamps_ui.hpp"

namespace folium_ui::stamps_ui {

bool operator==(const CustomStamp& a, const CustomStamp& b) {
  if (a.category != b.category || a.name != b.name || a.file != b.file || a.page != b.page)
    return false;
  if (a.data == b.data) return true;
  if (a.size() != b.size()) return false;
  return a.size() == 0 || std::equal(a.data->data(), a.data->data() + a.size(), b.data->data());
}

// ---- Base64 ----
namespace b64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte in the alphabet, 64 for every other byte.
constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(64);
  for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}();

}  // namespace

std::string serialize(std::span<const std::uint8_t> bytes) {
  return folium_platform::base64::encode(bytes);
}

std::optional<std::size_t> decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  return text.size() / 4 * 3 - pad;
}

std::optional<std::vector<std::uint8_t>> deserialize(std::string_view text) {
  const auto size = decoded_size(text);
  if (!size) return std::nullopt;
  std::vector<std::uint8_t> out(*size);
  if (text.empty()) return out;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t full = text.size() / 4 - 1;  // groups before the last one
  std::uint8_t* o = out.data();
  for (std::size_t g = 0; g < full; ++g, in += 4, o += 3) {
    const std::uint32_t a = kValues[in[0]], b = kValues[in[1]], c = kValues[in[2]],
                        d = kValues[in[3]];
    if ((a | b | c | d) & 64) return std::nullopt;
    const std::uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
    o[0] = static_cast<std::uint8_t>(n >> 16);
    o[1] = static_cast<std::uint8_t>(n >> 8);
    o[2] = static_cast<std::uint8_t>(n);
  }
  // The last group: up to two "=", and no data bits left over in the last character.
  const std::size_t pad = text.size() / 4 * 3 - *size;
  std::uint32_t v[4];
  for (std::size_t k = 0; k < 4; ++k) {
    if (k >= 4 - pad) {
      v[k] = 0;
      continue;
    }
    v[k] = kValues[in[k]];
    if (v[k] == 64) return std::nullopt;
  }
  if (pad == 2 && (v[1] & 0x0f) != 0) return std::nullopt;
  if (pad == 1 && (v[2] & 0x03) != 0) return std::nullopt;
  const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
  o[0] = static_cast<std::uint8_t>(n >> 16);
  if (pad < 2) o[1] = static_cast<std::uint8_t>(n >> 8);
  if (pad < 1) o[2] = static_cast<std::uint8_t>(n);
  return out;
}

}  // namespace b64

nlohmann::json to_json(const CustomStamp& stamp) {
  std::span<const std::uint8_t> bytes;
  if (stamp.data) bytes = {stamp.data->data(), stamp.data->size()};
  return nlohmann::json{{"category", stamp.category},
                        {"name", stamp.name},
                        {"file", stamp.file},
                        {"page", stamp.page},
                        {"data", b64::serialize(bytes)}};
}

std::size_t stored_bytes(const std::vector<CustomStamp>& stamps) {
  std::size_t sum = 0;
  for (const auto& s : stamps) sum += s.size();
  return sum;
}

// ---- Reading ----
namespace {

using json = nlohmann::json;

// One element of the list being read: an object with named members or an array of the
// five values in field order.
struct Element {
  bool array = false;
  bool bad = false;
  std::size_t position = 0;  // the array form's next value
  std::string key;           // the object form's member whose value comes next
  std::set<std::string, std::less<>> keys;
  std::optional<std::string> category, name, file;
  // The Base64 text: kept, or a view of the settings text when it was cut out.
  std::optional<std::string> data_kept;
  std::optional<std::string_view> data;
  std::optional<std::uint64_t> page;
};

// The event reader's lexer copies a string one character at a time, which for the 43 MiB
// of Base64 that 32 MiB of stamps take is most of the reading time. So long Base64 texts
// are cut out of a copy of the settings text first, each replaced by a number the settings
// never hold ("-0E" and the text's index), and the reader takes them back by index.
struct Skeleton {
  std::string text;
  std::vector<std::string_view> cut;
};

constexpr std::size_t kCutLength = 256;
constexpr std::string_view kCutMark = "-0E";

// 0 for the bytes of a Base64 text, 1 for '"', 2 for '\\', 3 for any other byte.
constexpr std::array<std::uint8_t, 256> kStringBytes = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(3);
  for (char c : std::string_view(
           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
    t[static_cast<unsigned char>(c)] = 0;
  t['"'] = 1;
  t['\\'] = 2;
  return t;
}();

bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// None when the text cannot be cut safely (a string left open, or a number that looks
// like a mark); the reader then reads the text as it is.
std::optional<Skeleton> skeleton(std::string_view text) {
  Skeleton out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t copied = 0;
  for (std::size_t i = 0; i < n;) {
    if (p[i] == '-' && text.substr(i, 3) == "-0E") return std::nullopt;
    if (p[i] == '-' && text.substr(i, 3) == "-0e") return std::nullopt;
    if (p[i] != '"') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool plain = true;
    for (;;) {
      while (j < n && kStringBytes[p[j]] == 0) ++j;
      if (j >= n) return std::nullopt;
      if (p[j] == '"') break;
      plain = false;
      j += p[j] == '\\' ? 2 : 1;
    }
    const std::size_t end = j;  // the closing quote
    std::size_t k = end + 1;
    while (k < n && white(text[k])) ++k;
    const bool key = k < n && text[k] == ':';
    if (plain && !key && end - i - 1 >= kCutLength) {
      out.text.append(text.substr(copied, i - copied));
      out.text.append(kCutMark);
      out.text.append(std::to_string(out.cut.size()));
      out.cut.push_back(text.substr(i + 1, end - i - 1));
      copied = end + 1;
    }
    i = end + 1;
  }
  if (out.cut.empty()) return std::nullopt;
  out.text.append(text.substr(copied));
  return out;
}

// The events of the whole settings text. Depth counts the open containers: the settings
// object is 1, the list 2, an element 3; anything deeper belongs to a member's value.
class StampsReader {
 public:
  std::vector<CustomStamp> stamps;
  std::size_t total = 0;

  bool null() { return scalar(Value::Other); }
  bool boolean(bool) { return scalar(Value::Other); }
  bool number_integer(json::number_integer_t) { return scalar(Value::Other); }
  bool number_unsigned(json::number_unsigned_t n) {
    unsigned_ = n;
    return scalar(Value::Unsigned);
  }
  bool number_float(json::number_float_t, const json::string_t& raw) {
    if (cut_ != nullptr && std::string_view(raw).starts_with(kCutMark)) {
      std::size_t index = 0;
      const std::string_view digits = std::string_view(raw).substr(kCutMark.size());
      std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (index < cut_->size()) {
        cut_text_ = (*cut_)[index];
        const bool go_on = scalar(Value::Cut);
        cut_text_ = {};
        return go_on;
      }
    }
    return scalar(Value::Other);
  }
  bool string(json::string_t& s) {
    text_ = &s;
    const bool go_on = scalar(Value::Text);
    text_ = nullptr;
    return go_on;
  }
  bool binary(json::binary_t&) { return scalar(Value::Other); }
  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    if (depth_ == 1) {
      awaiting_list_ = k == "custom_stamps";
    } else if (in_list_ && depth_ == 3 && element_) {
      if (!element_->keys.insert(k).second) element_->bad = true;
      element_->key = k;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    stamps.clear();
    return false;
  }

 private:
  enum class Value : std::uint8_t { Text, Cut, Unsigned, Other, Container };

  // A value at the settings' top level: the list's value, when it is the one awaited.
  void top_value(bool is_list) {
    if (!awaiting_list_) return;
    awaiting_list_ = false;
    // A repeated member counts as the document reader counts it: the last one.
    stamps.clear();
    total = 0;
    in_list_ = is_list;
  }

  bool scalar(Value v) {
    if (depth_ == 1) top_value(false);
    if (!in_list_ || depth_ != 3 || !element_) return true;  // elements that are not records
    member(v);
    return true;
  }

  bool open(bool array) {
    if (depth_ == 1) top_value(array);
    if (in_list_ && depth_ == 2) {
      element_.emplace();
      element_->array = array;
    } else if (in_list_ && depth_ == 3 && element_) {
      member(Value::Container);
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (in_list_ && depth_ == 2 && element_) {
      finish(*element_);
      element_.reset();
    } else if (in_list_ && depth_ == 1) {
      in_list_ = false;
    }
    return true;
  }

  // One value of the current element.
  void member(Value v) {
    Element& e = *element_;
    if (e.bad) return;
    std::string_view field;
    if (e.array) {
      static constexpr std::array<std::string_view, 5> kOrder{"category", "name", "file", "page",
                                                              "data"};
      if (e.position >= kOrder.size()) {
        e.bad = true;
        return;
      }
      field = kOrder[e.position++];
    } else {
      field = e.key;
    }
    const bool text = v == Value::Text || v == Value::Cut;
    if (field == "page") {
      if (v != Value::Unsigned) e.bad = true;
      else e.page = unsigned_;
    } else if (field == "category" || field == "name" || field == "file" || field == "data") {
      if (!text) {
        e.bad = true;
        return;
      }
      const std::string_view value = v == Value::Cut ? cut_text_ : std::string_view(*text_);
      // A text longer than the largest stamp's Base64 is refused before it is kept.
      if (field == "data" && value.size() > (kMaxStampBytes + 2) / 3 * 4) {
        e.bad = true;
        return;
      }
      if (field == "data") {
        if (v == Value::Cut) {
          e.data = value;
        } else {
          e.data_kept = std::move(*text_);
          e.data = *e.data_kept;
        }
        return;
      }
      auto& slot = field == "category" ? e.category : field == "name" ? e.name : e.file;
      slot = v == Value::Cut ? std::string(value) : std::move(*text_);
    }
    // Members of other names are ignored, whatever their value.
  }

  void finish(Element& e) {
    if (e.bad || !e.category || !e.name || !e.file || !e.data) return;
    if (e.array && (e.position != 5 || !e.page)) return;
    const auto size = b64::decoded_size(*e.data);
    if (!size || *size > kMaxStampBytes || total + *size > kMaxAllStampBytes) return;
    auto bytes = b64::deserialize(*e.data);
    if (!bytes) return;
    total += bytes->size();
    stamps.push_back(CustomStamp{std::move(*e.category), std::move(*e.name), std::move(*e.file),
                                 e.page.value_or(0),
                                 folium_cos::bytes::make_buffer(std::move(*bytes))});
  }

  int depth_ = 0;
  bool awaiting_list_ = false;
  bool in_list_ = false;
  std::optional<Element> element_;
  json::string_t* text_ = nullptr;
  std::uint64_t unsigned_ = 0;
  const std::vector<std::string_view>* cut_ = nullptr;
  std::string_view cut_text_;

 public:
  explicit StampsReader(const std::vector<std::string_view>* cut) : cut_(cut) {}
};

}  // namespace

std::vector<CustomStamp> decode(std::string_view settings_text) {
  const std::optional<Skeleton> cut = skeleton(settings_text);
  StampsReader reader(cut ? &cut->cut : nullptr);
  const std::string_view text = cut ? std::string_view(cut->text) : settings_text;
  if (!json::sax_parse(text.begin(), text.end(), &reader)) return {};
  return std::move(reader.stamps);
}

// ---- Names ----

std::vector<std::string> categories(const std::vector<CustomStamp>& stamps) {
  std::vector<std::string> out;
  out.reserve(stamps.size());
  for (const auto& s : stamps) out.push_back(s.category);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string proposed_name(std::string_view file) {
  const auto dot = file.rfind('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace folium_ui::stamps_ui
