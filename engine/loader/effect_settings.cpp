/*
 * Converts effect.bin to and from EffectSettings. Parsing moves a Reader through the bytes from
 * front to back; the texts it hands out are views into the input, copied into strings once an
 * entry has passed its checks. Writing puts the same fields in the same order, so the two
 * functions must change together.
 */
#include "engine/loader/effect_settings.h"

#include "engine/loader/uuid.h"

namespace orvanta::loader {
namespace {

// A cursor over bytes it does not own. A single read that fails leaves the position where it was.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool take(std::size_t n, std::string_view& out) {
    // pos_ stays within the size, so this subtraction cannot wrap, whereas pos_ + n could for a
    // huge n.
    if (bytes_.size() - pos_ < n) return false;
    out = std::string_view(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  bool u8(std::uint32_t& out) {
    std::string_view b;
    if (!take(1, b)) return false;
    // char may be signed: without the cast a byte of 0xFF would widen to 0xFFFFFFFF instead of
    // 255.
    out = static_cast<std::uint8_t>(b[0]);
    return true;
  }
  bool u16(std::uint32_t& out) {
    std::string_view b;
    if (!take(2, b)) return false;
    // Low byte first: the bytes 0x02 0x01 give 0x0102, or 258.
    out = static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[1])) << 8);
    return true;
  }
  std::size_t position() const { return pos_; }
  bool done() const { return pos_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

const EffectSettingsEntry* EffectSettings::find(std::string_view role) const {
  for (const auto& e : entries)
    if (e.role == role) return &e;
  return nullptr;
}

Result<EffectSettings> parse_effect_settings(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  std::string_view magic;
  if (!r.take(4, magic) || magic != "OVFX") return Error{"effect.bin: not an effect settings file (no \"OVFX\" at the start)"};
  std::uint32_t version = 0, count = 0;
  if (!r.u16(version) || !r.u16(count)) return Error{"effect.bin: truncated header"};
  if (version != 1) return Error{"effect.bin: version " + std::to_string(version) + " is not supported (only 1)"};
  EffectSettings out;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string entry = "effect.bin: entry " + std::to_string(i);
    std::uint32_t role_len = 0, name_len = 0;
    std::string_view role, name, uuid;
    // The || chain fixes the order of reading: each length is read before the text it measures,
    // and the first short read stops the rest.
    if (!r.u8(role_len) || !r.take(role_len, role) || !r.u8(name_len) || !r.take(name_len, name) || !r.take(36, uuid))
      return Error{entry + ": truncated"};
    if (role.empty() || name.empty()) return Error{entry + ": empty role or name"};
    if (!is_uuid(uuid)) return Error{entry + ": \"" + std::string(uuid) + "\" is not a uuid"};
    // Looks through the entries accepted so far, which keeps find() unambiguous.
    if (out.find(role)) return Error{entry + ": role \"" + std::string(role) + "\" given twice"};
    out.entries.push_back({std::string(role), std::string(name), std::string(uuid)});
  }
  if (!r.done())
    return Error{"effect.bin: " + std::to_string(bytes.size() - r.position()) + " bytes after the last entry"};
  return out;
}

std::vector<std::uint8_t> write_effect_settings(const EffectSettings& settings) {
  // The 1, 0 after the magic is the version as a little-endian u16.
  std::vector<std::uint8_t> out = {'O', 'V', 'F', 'X', 1, 0};
  const auto count = static_cast<std::uint16_t>(settings.entries.size());
  out.push_back(static_cast<std::uint8_t>(count & 0xFF));
  out.push_back(static_cast<std::uint8_t>(count >> 8));
  auto put = [&out](std::string_view s, bool with_length) {
    if (with_length) out.push_back(static_cast<std::uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  };
  for (const auto& e : settings.entries) {
    put(e.role, true);
    put(e.name, true);
    // No length is written, because the reader takes exactly 36 bytes here.
    put(e.uuid, false);
  }
  return out;
}

}  // namespace orvanta::loader
