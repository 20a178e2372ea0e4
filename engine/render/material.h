// Materials: an effect, a technique, and the values its passes draw with.
//
// Material holds overrides of an effect's defaults (uniform values, textures, macros, pass state)
// and is what a stored material asset becomes. MaterialInstance copies a Material (or an effect's
// defaults) when it is made, and from then on owns its values and, in the 3.00 form, one std140
// uniform buffer per block of each pass; renderers draw only instances. Two instances never share
// values, so receivers with different light lists simply use different instances.
//
// Values are set by NAME: a uniform of the effect or a member of one of its uniform blocks,
// "name[i]" for one array element. A name is written in every pass that declares it; a name no
// pass declares, a type other than the declared one, or an index past the array give an Error
// (UnknownName, TypeMismatch, OutOfRange) and change nothing. In the 3.00 form block members go
// through uniform buffers, in the 1.00 form the same names are plain uniforms; callers never see
// the difference.
//
// An instance that has drawn on a Device must be destroyed while that Device lives.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/device.h"
#include "engine/render/effect.h"
#include "common/result.h"

namespace orvanta::render {

class MaterialBase {
 public:
  const Effect& effect() const { return *effect_; }
  const std::shared_ptr<const Effect>& effect_ptr() const { return effect_; }
  int technique() const { return technique_; }
  int pass_count() const { return static_cast<int>(passes_.size()); }
  // Grows with every change of a value, texture or macro (pass state excepted).
  uint64_t version() const { return version_; }

  // Set a uniform or block member by name ("name" or "name[i]").
  Status set_float(std::string_view name, float value);
  Status set_int(std::string_view name, int value);
  Status set_vec2(std::string_view name, const glm::vec2& value);
  Status set_vec3(std::string_view name, const glm::vec3& value);
  Status set_vec4(std::string_view name, const glm::vec4& value);
  Status set_mat4(std::string_view name, const glm::mat4& value);
  // Writes consecutive elements of a vec4 array, starting at element `first`.
  Status set_vec4_array(std::string_view name, std::span<const glm::vec4> values, uint32_t first = 0);
  // Replaces a whole uniform block (as the 3.00 form declares it) with bytes in its std140 layout,
  // exactly the block's size; the 1.00 form takes its plain uniforms from the same bytes. For
  // callers whose data is already laid out as the block (static_asserted structs).
  Status set_block(std::string_view block, std::span<const std::byte> bytes);
  // Binds a texture to a sampler by name; the null handle restores the default (white).
  Status set_texture(std::string_view name, TextureHandle texture);
  // Switches a macro of the effect on or off (a different program is then used).
  Status set_macro(std::string_view name, bool on);

  // Reads a value back as floats (all elements, or one for "name[i]"); from the first pass that
  // declares it.
  Result<std::vector<float>> get_floats(std::string_view name) const;
  // Whether a macro is on in the first pass that declares it.
  Result<bool> macro(std::string_view name) const;

  // Pass state of a pass, to override blending, culling or depth (e.g. a renderer's own blend).
  PassState& pass_state(int pass) { return passes_[static_cast<size_t>(pass)].state; }
  const PassState& pass_state(int pass) const { return passes_[static_cast<size_t>(pass)].state; }
  MacroMask macros(int pass) const { return passes_[static_cast<size_t>(pass)].macros; }
  TextureHandle texture(int pass, int slot) const { return passes_[static_cast<size_t>(pass)].textures[static_cast<size_t>(slot)]; }

 protected:
  MaterialBase(std::shared_ptr<const Effect> effect, int technique);
  MaterialBase(const MaterialBase&) = default;
  MaterialBase& operator=(const MaterialBase&) = default;
  ~MaterialBase() = default;

  struct PassValues {
    std::vector<std::vector<std::byte>> blocks;  // std140 bytes per block
    std::vector<std::byte> loose;                // plain uniforms, same rules
    std::vector<TextureHandle> textures;         // per TextureSlot; null = default
    std::vector<bool> block_dirty;
    MacroMask macros = 0;
    PassState state;
  };

  Status write(std::string_view name, UniformType type, uint32_t count, const void* scalars, bool array_call,
               uint32_t first);

  std::shared_ptr<const Effect> effect_;
  int technique_ = 0;
  std::vector<PassValues> passes_;
  uint64_t version_ = 1;  // grows with every change
};

// A stored material: overrides of an effect's defaults. Not drawn itself.
class Material : public MaterialBase {
 public:
  explicit Material(std::shared_ptr<const Effect> effect, int technique = 0) : MaterialBase(std::move(effect), technique) {}
};

// A renderer's own copy of a material, with its own uniform values and GPU buffers.
class MaterialInstance : public MaterialBase {
 public:
  explicit MaterialInstance(const Material& parent);
  // An instance of the effect's defaults, for materials made at run time without a stored one.
  explicit MaterialInstance(std::shared_ptr<const Effect> effect, int technique = 0);
  ~MaterialInstance();
  MaterialInstance(const MaterialInstance&) = delete;
  MaterialInstance& operator=(const MaterialInstance&) = delete;

  // Unique among the instances of this process.
  uint64_t id() const { return id_; }

  // Makes the pass's program current and brings its uniforms, blocks and textures up to date.
  // Built-in uniforms (cc_*) are the caller's (the render pipeline's).
  Result<const PassProgram*> prepare(Device& device, int pass);

 private:
  void release_buffers();

  uint64_t id_;
  Device* device_ = nullptr;
  uint64_t device_serial_ = 0;
  std::vector<std::vector<BufferHandle>> buffers_;  // per pass, per block
  std::vector<std::byte> scratch_;
};

}  // namespace orvanta::render
