// The compiled effect settings, "src/effect.bin": which built-in asset of bundle "internal" the
// engine uses for which job (the splash screen, 2D sprites, the default 2D material). The bundle
// packer writes the file from the same list that fills bundle "internal"; the engine reads it at
// start-up and, once "internal" is loaded, checks that every entry names an asset of the bundle
// with that name and kind.
//
// Binary, little-endian:
//   bytes 0-3   "OVFX"
//   u16         version, 1
//   u16         entry count
//   per entry   u8 role length, role (ASCII, e.g. "splash-effect"),
//               u8 name length, asset name (UTF-8, e.g. "splash-screen"),
//               36 bytes asset uuid (ASCII, 8-4-4-4-12)
// Nothing may follow the last entry. Pure parsing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvanta::loader {

// Roles the engine looks up.
namespace effect_roles {
inline constexpr std::string_view kSplashEffect = "splash-effect";
inline constexpr std::string_view kSpriteEffect = "sprite-effect";
inline constexpr std::string_view kSpriteMaterial = "sprite-material";
}  // namespace effect_roles

struct EffectSettingsEntry {
  std::string role;
  std::string name;
  std::string uuid;
};

struct EffectSettings {
  std::vector<EffectSettingsEntry> entries;

  // The entry for a role, or nullptr.
  const EffectSettingsEntry* find(std::string_view role) const;
};

// Reads the file; errors read "effect.bin: ...".
Result<EffectSettings> parse_effect_settings(std::span<const std::uint8_t> bytes);

// Writes the file (tests; the packer writes the same bytes in JavaScript).
std::vector<std::uint8_t> write_effect_settings(const EffectSettings& settings);

}  // namespace orvanta::loader
