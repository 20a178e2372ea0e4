/*
 * Keeps the values an effect's passes draw with in CPU memory and brings them to the GPU when a
 * pass is prepared. Setters look a name up in each pass of the chosen technique, store bytes in
 * the passes that have it, and raise version_ at most once per call. MaterialInstance::prepare
 * then sends what is out of date, judged by two records: block_dirty for uniform buffers, and the
 * instance id and version noted in the program for plain uniforms. Code that writes stored bytes
 * must update both records, or a draw uses old values. A program can be shared by instances, so
 * prepare has to run again after another instance has used it.
 */
#include "engine/render/material.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/render/detail/uniform_storage.h"

namespace orvanta::render {
namespace {

// Atomic, so instances made on different threads still get different ids. Counting starts at 1,
// which leaves 0 as an id no instance has.
std::atomic<uint64_t> g_next_instance_id{1};

// The base is a view of the caller's characters, so a NameRef must not outlive the name it was
// split from. The index means something only while valid is true.
struct NameRef {
  std::string_view base;
  bool has_index = false;
  uint32_t index = 0;
  bool valid = true;
};

// "name" or "name[i]".
NameRef split_name(std::string_view name) {
  NameRef ref;
  // For "lightPositionsArr[19]" the bracket is at 17 and the size is 21, so the base is the first
  // 17 characters and the digits are the 21 - 17 - 2 = 2 characters from 18 on.
  const size_t open = name.find('[');
  if (open == std::string_view::npos) {
    ref.base = name;
    return ref;
  }
  ref.base = name.substr(0, open);
  ref.has_index = true;
  if (name.back() != ']') ref.valid = false;
  // strtol needs a terminated string, hence the copy. For a name that ends in "[" the length wraps
  // to a huge number, which substr cuts to the end of the name; the digits are then empty and
  // refused below.
  const std::string digits(name.substr(open + 1, name.size() - open - 2));
  char* end = nullptr;
  const long v = std::strtol(digits.c_str(), &end, 10);
  // The end pointer has to reach the terminator, which refuses "[3x]". Empty digits need their own
  // check, because strtol gives 0 for them and stops at the terminator as well.
  if (digits.empty() || !end || *end != '\0' || v < 0) ref.valid = false;
  ref.index = static_cast<uint32_t>(v);
  return ref;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

// The effect must not be null, as the body reads it at once. The body uses effect_ and not the
// parameter, which is empty after the move.
MaterialBase::MaterialBase(std::shared_ptr<const Effect> effect, int technique)
    : effect_(std::move(effect)), technique_(technique) {
  // A technique outside the effect's range falls back to the first one without an error, so
  // technique() can differ from what the caller passed.
  if (technique_ < 0 || technique_ >= effect_->technique_count()) technique_ = 0;
  const int count = effect_->pass_count(technique_);
  passes_.resize(static_cast<size_t>(count));
  for (int p = 0; p < count; ++p) {
    const PassDesc& desc = effect_->pass(technique_, p);
    PassValues& v = passes_[static_cast<size_t>(p)];
    // The defaults are copied into each pass, so later writes change this material and never the
    // shared effect, which is const here.
    v.blocks = desc.uniforms.block_defaults;
    v.loose = desc.uniforms.loose_defaults;
    v.textures.assign(desc.uniforms.textures.size(), TextureHandle{});
    v.block_dirty.assign(desc.uniforms.blocks.size(), true);
    v.macros = effect_->default_macros(technique_, p);
    v.state = desc.state;
  }
}

// Runs over the passes twice: the first loop only checks and the second only stores. A name can be
// declared differently in two passes, so storing during the checks could leave one pass changed
// when a later one is refused.
Status MaterialBase::write(std::string_view name, UniformType type, uint32_t count, const void* scalars,
                           bool array_call, uint32_t first) {
  const NameRef ref = split_name(name);
  // Error texts are built only on the way out: writes happen per receiver and frame.
  const auto effect_name = [this] { return quoted(effect_->name()); };
  if (!ref.valid) return Error{ErrorCode::UnknownName, "unknown uniform " + quoted(name) + " in effect " + effect_name()};
  bool found = false;
  for (int p = 0; p < pass_count(); ++p) {
    const PassUniforms& u = effect_->pass(technique_, p).uniforms;
    const int index = u.find_uniform(ref.base);
    if (index < 0) continue;
    found = true;
    const UniformSlot& slot = u.uniforms[static_cast<size_t>(index)];
    const auto declared = [&slot] { return uniform_type_text(slot.type, slot.array_size); };
    if (slot.type != type) {
      return Error{ErrorCode::TypeMismatch, "uniform " + quoted(ref.base) + " is " + declared() + ", not " +
                                                uniform_type_name(type)};
    }
    // Three ways to address a uniform, each with its own rule: "name[i]" needs an array and an
    // index inside it, an array call needs an array that holds the whole range, and a bare name
    // needs a uniform that is not an array.
    if (ref.has_index) {
      if (slot.array_size == 0) return Error{ErrorCode::TypeMismatch, "uniform " + quoted(ref.base) + " is not an array"};
      if (ref.index >= slot.array_size) {
        return Error{ErrorCode::OutOfRange, "index " + std::to_string(ref.index) + " is out of range for " +
                                                quoted(ref.base) + " (" + declared() + ")"};
      }
    } else if (array_call) {
      if (slot.array_size == 0) return Error{ErrorCode::TypeMismatch, "uniform " + quoted(ref.base) + " is not an array"};
      // The sum is made in 64 bits so that a large first cannot wrap round and pass the check.
      // With first 18 and count 3 on vec4[20] the sum is 21, over 20, so the call is refused as
      // elements 18 to 20.
      if (static_cast<uint64_t>(first) + count > slot.array_size) {
        return Error{ErrorCode::OutOfRange, "elements " + std::to_string(first) + " to " +
                                                std::to_string(static_cast<uint64_t>(first) + count - 1) +
                                                " are out of range for " + quoted(ref.base) + " (" + declared() + ")"};
      }
    } else if (slot.array_size > 0) {
      return Error{ErrorCode::TypeMismatch, "uniform " + quoted(ref.base) + " is " + declared() + ": set one element as '" +
                                                std::string(ref.base) + "[i]' or use an array setter"};
    }
  }
  if (!found) {
    // Reached only on failure: the search through the textures just picks the more helpful message
    // for a name that exists but is not a value.
    for (int p = 0; p < pass_count(); ++p) {
      if (effect_->pass(technique_, p).uniforms.find_texture(ref.base) >= 0) {
        return Error{ErrorCode::TypeMismatch, quoted(ref.base) + " is a texture: use set_texture"};
      }
    }
    return Error{ErrorCode::UnknownName, "unknown uniform " + quoted(name) + " in effect " + effect_name()};
  }
  const uint32_t start = ref.has_index ? ref.index : (array_call ? first : 0);
  bool changed = false;
  for (int p = 0; p < pass_count(); ++p) {
    const PassUniforms& u = effect_->pass(technique_, p).uniforms;
    const int index = u.find_uniform(ref.base);
    if (index < 0) continue;
    const UniformSlot& slot = u.uniforms[static_cast<size_t>(index)];
    PassValues& v = passes_[static_cast<size_t>(p)];
    // Unchanged values leave the buffers and the version alone, so nothing is uploaded again.
    if (slot.block >= 0) {
      // store_elements reports whether the stored bytes changed. Only then is the block marked, so
      // setting the same value each frame costs no buffer update.
      if (detail::store_elements(v.blocks[static_cast<size_t>(slot.block)], slot, start, count, scalars)) {
        v.block_dirty[static_cast<size_t>(slot.block)] = true;
        changed = true;
      }
    } else if (detail::store_elements(v.loose, slot, start, count, scalars)) {
      changed = true;
    }
  }
  // One step per call, however many passes were written. This is what makes prepare send the plain
  // uniforms again.
  if (changed) ++version_;
  return {};
}

Status MaterialBase::set_float(std::string_view name, float value) {
  return write(name, UniformType::Float, 1, &value, false, 0);
}
Status MaterialBase::set_int(std::string_view name, int value) {
  // The value is handed on as an untyped pointer, so it is first put into a type of exactly 32
  // bits.
  const int32_t v = value;
  return write(name, UniformType::Int, 1, &v, false, 0);
}
Status MaterialBase::set_vec2(std::string_view name, const glm::vec2& value) {
  return write(name, UniformType::Vec2, 1, &value, false, 0);
}
Status MaterialBase::set_vec3(std::string_view name, const glm::vec3& value) {
  return write(name, UniformType::Vec3, 1, &value, false, 0);
}
Status MaterialBase::set_vec4(std::string_view name, const glm::vec4& value) {
  return write(name, UniformType::Vec4, 1, &value, false, 0);
}
Status MaterialBase::set_mat4(std::string_view name, const glm::mat4& value) {
  // write receives only a pointer to scalars, so padding inside the glm type would be read as
  // values. The assertion stops the build in that case.
  static_assert(sizeof(glm::mat4) == 64, "glm::mat4 must be 16 tightly packed floats, column-major");
  return write(name, UniformType::Mat4, 1, &value, false, 0);
}
Status MaterialBase::set_vec4_array(std::string_view name, std::span<const glm::vec4> values, uint32_t first) {
  static_assert(sizeof(glm::vec4) == 16, "glm::vec4 must be 4 tightly packed floats");
  // write lets an index in the name win over first, so "name[2]" with an array of values would
  // start at 2 and skip the array's range check. It is refused here before that can happen.
  if (split_name(name).has_index) {
    return Error{ErrorCode::InvalidArgument, "set_vec4_array takes the array's name without an index"};
  }
  return write(name, UniformType::Vec4, static_cast<uint32_t>(values.size()), values.data(), true, first);
}

// Skips the lookup of single members: the bytes replace the stored block in each pass that
// declares it, and the plain uniforms of the 1.00 form are later read from the same storage.
Status MaterialBase::set_block(std::string_view block, std::span<const std::byte> bytes) {
  bool found = false, changed = false;
  for (int p = 0; p < pass_count(); ++p) {
    const std::vector<BlockLayout>& blocks = effect_->pass(technique_, p).uniforms.blocks;
    for (size_t b = 0; b < blocks.size(); ++b) {
      if (blocks[b].name != block) continue;
      found = true;
      if (bytes.size() != blocks[b].size) {
        return Error{ErrorCode::TypeMismatch, "block " + quoted(block) + " is " + std::to_string(blocks[b].size) +
                                                  " bytes, not " + std::to_string(bytes.size())};
      }
      PassValues& v = passes_[static_cast<size_t>(p)];
      std::vector<std::byte>& area = v.blocks[b];
      if (area.size() != bytes.size()) return Error{ErrorCode::InvalidArgument, "block " + quoted(block) + ": storage size"};
      // Equal bytes leave the flag and the version alone, as in write. The comparison needs both
      // sides to have the same length, which the two size checks above establish.
      if (std::memcmp(area.data(), bytes.data(), bytes.size()) == 0) continue;
      std::memcpy(area.data(), bytes.data(), bytes.size());
      v.block_dirty[b] = true;
      changed = true;
    }
  }
  if (!found) return Error{ErrorCode::UnknownName, "unknown block " + quoted(block) + " in effect " + quoted(effect_->name())};
  if (changed) ++version_;
  return {};
}

Status MaterialBase::set_texture(std::string_view name, TextureHandle texture) {
  bool found = false, changed = false;
  for (int p = 0; p < pass_count(); ++p) {
    const int slot = effect_->pass(technique_, p).uniforms.find_texture(name);
    if (slot < 0) continue;
    TextureHandle& bound = passes_[static_cast<size_t>(p)].textures[static_cast<size_t>(slot)];
    // The comparison has to come before the assignment below, and the OR keeps a change found in
    // an earlier pass.
    changed = changed || bound != texture;
    bound = texture;
    found = true;
  }
  if (!found) {
    for (int p = 0; p < pass_count(); ++p) {
      if (effect_->pass(technique_, p).uniforms.find_uniform(name) >= 0) {
        return Error{ErrorCode::TypeMismatch, quoted(name) + " is not a texture"};
      }
    }
    return Error{ErrorCode::UnknownName, "unknown texture " + quoted(name) + " in effect " + quoted(effect_->name())};
  }
  if (changed) ++version_;
  return {};
}

Status MaterialBase::set_macro(std::string_view name, bool on) {
  bool found = false, changed = false;
  for (int p = 0; p < pass_count(); ++p) {
    const std::vector<MacroDesc>& macros = effect_->pass(technique_, p).macros;
    for (size_t i = 0; i < macros.size(); ++i) {
      if (macros[i].name != name) continue;
      MacroMask& mask = passes_[static_cast<size_t>(p)].macros;
      // A macro's bit is its position in this pass's own list, so the same name may be a different
      // bit in another pass. With a macro at index 2, switching it on turns mask 1 into 5, and
      // switching it off turns 5 back into 1.
      const MacroMask next = on ? (mask | (MacroMask{1} << i)) : (mask & ~(MacroMask{1} << i));
      changed = changed || next != mask;
      mask = next;
      found = true;
    }
  }
  if (!found) return Error{ErrorCode::UnknownName, "unknown macro " + quoted(name) + " in effect " + quoted(effect_->name())};
  if (changed) ++version_;
  return {};
}

Result<bool> MaterialBase::macro(std::string_view name) const {
  for (int p = 0; p < pass_count(); ++p) {
    const std::vector<MacroDesc>& macros = effect_->pass(technique_, p).macros;
    for (size_t i = 0; i < macros.size(); ++i) {
      if (macros[i].name == name) return ((passes_[static_cast<size_t>(p)].macros >> i) & 1) != 0;
    }
  }
  return Error{ErrorCode::UnknownName, "unknown macro " + quoted(name) + " in effect " + quoted(effect_->name())};
}

// Reads the CPU copy, so it needs no device and shows values that have not been uploaded yet.
Result<std::vector<float>> MaterialBase::get_floats(std::string_view name) const {
  const NameRef ref = split_name(name);
  // A malformed name skips the loop and ends as an unknown uniform.
  for (int p = 0; ref.valid && p < pass_count(); ++p) {
    const PassUniforms& u = effect_->pass(technique_, p).uniforms;
    const int index = u.find_uniform(ref.base);
    if (index < 0) continue;
    const UniformSlot& slot = u.uniforms[static_cast<size_t>(index)];
    // A uniform that is not an array counts as one element here, so "name[0]" can be read although
    // write refuses it.
    if (ref.has_index && ref.index >= std::max<uint32_t>(slot.array_size, 1)) {
      return Error{ErrorCode::OutOfRange, "index " + std::to_string(ref.index) + " is out of range for " + quoted(ref.base) +
                                              " (" + uniform_type_text(slot.type, slot.array_size) + ")"};
    }
    const PassValues& v = passes_[static_cast<size_t>(p)];
    const std::vector<std::byte>& area = slot.block >= 0 ? v.blocks[static_cast<size_t>(slot.block)] : v.loose;
    std::vector<std::byte> packed;
    // The stored bytes follow the block layout, which may hold gaps between elements. Packing
    // removes them, so element i starts at scalar i * per: for a vec4 array, element 3 starts at
    // scalar 12.
    detail::pack_elements(area, slot, std::max<uint32_t>(slot.array_size, 1), packed);
    const uint32_t per = uniform_scalar_count(slot.type);
    const size_t from = ref.has_index ? static_cast<size_t>(ref.index) * per : 0;
    const size_t n = ref.has_index ? per : packed.size() / 4;
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
      // Ints are stored as integer bits, so they are converted by value. Copying the bits into a
      // float, as the other types do, would give a different number.
      if (slot.type == UniformType::Int) {
        int32_t iv;
        std::memcpy(&iv, packed.data() + (from + i) * 4, 4);
        out[i] = static_cast<float>(iv);
      } else {
        std::memcpy(&out[i], packed.data() + (from + i) * 4, 4);
      }
    }
    return out;
  }
  return Error{ErrorCode::UnknownName, "unknown uniform " + quoted(name) + " in effect " + quoted(effect_->name())};
}

// ---- instances -------------------------------------------------------------------------------

MaterialInstance::MaterialInstance(const Material& parent) : MaterialBase(parent), id_(g_next_instance_id++) {
  // The copied flags belong to the parent. This instance has no buffers yet, so each block counts
  // as not uploaded.
  for (PassValues& v : passes_) v.block_dirty.assign(v.block_dirty.size(), true);
}

MaterialInstance::MaterialInstance(std::shared_ptr<const Effect> effect, int technique)
    : MaterialBase(std::move(effect), technique), id_(g_next_instance_id++) {}

MaterialInstance::~MaterialInstance() { release_buffers(); }

// Safe to call with no device set, and it leaves the instance as if it had never drawn. The device
// has to be alive here, since the buffers are destroyed through it.
void MaterialInstance::release_buffers() {
  if (device_) {
    for (auto& pass : buffers_) {
      for (BufferHandle b : pass) device_->destroy(b);
    }
  }
  buffers_.clear();
  device_ = nullptr;
}

// Works in a fixed order: program, buffers, plain uniforms, textures. An error returns early and
// leaves the records of unfinished uploads as they were, so the next call tries them again.
Result<const PassProgram*> MaterialInstance::prepare(Device& device, int pass) {
  if (pass < 0 || pass >= pass_count()) return Error{ErrorCode::InvalidArgument, "no pass " + std::to_string(pass)};
  PassValues& v = passes_[static_cast<size_t>(pass)];
  auto program = effect_->program(device, technique_, pass, v.macros);
  if (!program) return program.error();
  const PassProgram& prog = **program;
  // set_uniform below takes a location but no program, so this program has to be current before
  // any plain uniform is sent.
  device.use_program(prog.handle);
  const PassUniforms& u = effect_->pass(technique_, pass).uniforms;

  // Buffer handles belong to one device. The serial is compared as well as the address, so a
  // device with another serial at the same address counts as a different one.
  if (device_ != &device || device_serial_ != device.serial()) {
    release_buffers();
    device_ = &device;
    device_serial_ = device.serial();
    buffers_.assign(passes_.size(), {});
    // The new buffer table is empty for every pass, not just the one being prepared, so the flags
    // of all passes are set.
    for (PassValues& pv : passes_) pv.block_dirty.assign(pv.block_dirty.size(), true);
  }

  if (prog.form == ShaderForm::Glsl300) {
    std::vector<BufferHandle>& buffers = buffers_[static_cast<size_t>(pass)];
    buffers.resize(u.blocks.size());
    for (size_t b = 0; b < u.blocks.size(); ++b) {
      // This program does not use the block. Its flag stays as it is, so a program for another
      // macro combination that does use it still gets the latest bytes.
      if (prog.block_bindings[b] < 0) continue;
      const std::vector<std::byte>& bytes = v.blocks[b];
      const size_t size = std::max<size_t>(prog.block_sizes[b], bytes.size());
      if (!buffers[b]) {
        // The driver's block size may exceed ours by padding: the buffer covers both.
        std::vector<std::byte> initial(size);
        std::memcpy(initial.data(), bytes.data(), bytes.size());
        auto buffer = device.create_buffer(BufferKind::Uniform, BufferUsage::Dynamic, initial);
        if (!buffer) return buffer.error();
        buffers[b] = *buffer;
        // Cleared only once the buffer exists. After a failed creation the handle stays null and
        // the flag set, so the next call starts over.
        v.block_dirty[b] = false;
      } else if (v.block_dirty[b]) {
        if (Status s = device.update_buffer(buffers[b], bytes); !s) return s.error();
        v.block_dirty[b] = false;
      }
      device.bind_uniform_buffer(prog.block_bindings[b], buffers[b], 0, size);
    }
  }

  // Plain uniforms are program state: upload when another instance (or an older version of this
  // one) was the last to write them.
  if (prog.uploaded_instance != id_ || prog.uploaded_version != version_) {
    // Versions are copied from the parent and can be equal in two instances, so the id is compared
    // too.
    for (size_t i = 0; i < u.uniforms.size(); ++i) {
      const int location = prog.uniform_locations[i];
      if (location < 0) continue;
      const UniformSlot& slot = u.uniforms[i];
      // A block member takes its bytes from the block's storage. That is how the 1.00 form, which
      // has no buffers, gets the values written by set_block or by name.
      const std::vector<std::byte>& area = slot.block >= 0 ? v.blocks[static_cast<size_t>(slot.block)] : v.loose;
      const uint32_t count = static_cast<uint32_t>(prog.uniform_counts[i]);
      detail::pack_elements(area, slot, count, scratch_);
      device.set_uniform(location, slot.type, static_cast<int>(count), scratch_.data());
    }
    // Noted after the whole loop, and in the program rather than in the instance: the program is
    // what holds the values, and another instance's prepare replaces this note.
    prog.uploaded_instance = id_;
    prog.uploaded_version = version_;
  }

  for (size_t t = 0; t < u.textures.size(); ++t) {
    if (prog.texture_units[t] >= 0) device.bind_texture(prog.texture_units[t], v.textures[t]);
  }
  return program;
}

}  // namespace orvanta::render
