// Effect: a parsed effect file (effect_source.h) plus its GL programs, compiled on first use and
// cached per device, pass and macro combination.
//
// An effect is shared (std::shared_ptr<const Effect>) by every material made from it; its program
// cache is its only mutable part. Linking a 3.00 program also checks our std140 offsets against
// the driver's and refuses the program when they differ, so a material never writes a block the
// shader reads differently. Programs are GL objects of the Device: they live until the Device is
// destroyed (an Effect may be destroyed earlier; its programs then stay with the Device).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/effect_source.h"
#include "common/result.h"

namespace orvanta::render {

// Bit i set: macro i of the pass (PassDesc::macros) is on.
using MacroMask = uint64_t;

// A linked program of one pass and macro combination, with the pass's names resolved.
struct PassProgram {
  ProgramHandle handle;
  ShaderForm form = ShaderForm::Glsl300;
  // Per UniformSlot: location of the plain uniform that carries it in this program (-1: none, or
  // carried by a block), and how many array elements the driver keeps active.
  std::vector<int> uniform_locations;
  std::vector<int> uniform_counts;
  // Per block (3.00 form): binding point, -1 when the program does not use the block; and the
  // byte size the buffer must have.
  std::vector<int> block_bindings;
  std::vector<uint32_t> block_sizes;
  // Per TextureSlot: texture unit, -1 when unused.
  std::vector<int> texture_units;
  int sprite_texture_unit = -1;
  // Built-in uniform locations, -1 when unused.
  int view_proj = -1, view = -1, proj = -1, world = -1, camera_pos = -1;
  // Which material values the program's plain uniforms hold now (see MaterialInstance).
  mutable uint64_t uploaded_instance = 0;
  mutable uint64_t uploaded_version = 0;
};

enum class ShaderStage { Vertex, Fragment };

class Effect {
 public:
  // Builds an effect from a parsed description. No GL work happens here.
  static std::shared_ptr<const Effect> create(EffectDesc desc);
  // Parses the text of an effect file and builds the effect.
  static Result<std::shared_ptr<const Effect>> parse(std::string_view text, std::string_view file_name);

  const EffectDesc& desc() const { return desc_; }
  const std::string& name() const { return desc_.name; }
  int technique_count() const { return static_cast<int>(desc_.techniques.size()); }
  // Index of the technique of that name, or -1.
  int find_technique(std::string_view name) const;
  int pass_count(int technique) const { return static_cast<int>(desc_.techniques[static_cast<size_t>(technique)].passes.size()); }
  const PassDesc& pass(int technique, int pass) const {
    return desc_.techniques[static_cast<size_t>(technique)].passes[static_cast<size_t>(pass)];
  }
  // The macros that are on by the effect's own declarations.
  MacroMask default_macros(int technique, int pass) const;

  // The complete source the GL compiler gets for a stage (prelude + section).
  std::string stage_source(ShaderForm form, int technique, int pass, ShaderStage stage, MacroMask macros) const;

  // The program of a pass and macro combination for the device's shader form: compiled and linked
  // on the first call, from the cache afterwards (failures are cached too).
  Result<const PassProgram*> program(Device& device, int technique, int pass, MacroMask macros) const;
  // Programs (and cached failures) held, over all devices.
  size_t cached_program_count() const { return cache_.size(); }

 private:
  explicit Effect(EffectDesc desc) : desc_(std::move(desc)) {}
  Result<std::unique_ptr<PassProgram>> build(Device& device, int technique, int pass, MacroMask macros) const;

  EffectDesc desc_;
  using Key = std::tuple<uint64_t, int, int, MacroMask>;  // device serial, technique, pass, macros
  struct Entry {
    std::unique_ptr<PassProgram> program;
    Error error{ErrorCode::CompileError, {}};
  };
  mutable std::map<Key, Entry> cache_;
};

}  // namespace orvanta::render
