/*
 * Turns operations back into content stream bytes. serialize_ops runs write_op over the list into
 * one buffer, and write_op only appends, so bytes already there stay. Operands go before their
 * operator, and the closing newline keeps it apart from the next operation.
 */
#include "folium/content/content.hpp"
#include "folium/cos/writer.hpp"

namespace folium_content {

Op Op::create(std::string_view op, std::vector<Object> operands) {
  Op out;
  out.operator_ = std::string(op);
  out.operands = std::move(operands);
  return out;
}

void write_op(const Op& op, std::vector<std::uint8_t>& out) {
  if (op.image) {
    // The operands of an inline image mean nothing and are not written.
    out.insert(out.end(), {'B', 'I'});
    for (const auto& [key, value] : op.image->dict) {
      out.push_back(' ');
      folium_cos::writer::write_name(key, out);
      out.push_back(' ');
      folium_cos::writer::serialize(value, out);
    }
    out.insert(out.end(), {' ', 'I', 'D', ' '});
    out.insert(out.end(), op.image->data.begin(), op.image->data.end());
    // The newline before EI is needed: after data ending in x, xEI would read back as more data.
    out.insert(out.end(), {'\n', 'E', 'I', '\n'});
    return;
  }
  for (const Object& operand : op.operands) {
    folium_cos::writer::serialize(operand, out);
    out.push_back(' ');
  }
  out.insert(out.end(), op.operator_.begin(), op.operator_.end());
  out.push_back('\n');
}

std::vector<std::uint8_t> serialize_ops(std::span<const Op> ops) {
  std::vector<std::uint8_t> out;
  for (const Op& op : ops) write_op(op, out);
  return out;
}

}  // namespace folium_content
