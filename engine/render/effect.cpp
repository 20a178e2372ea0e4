/*
 * Turns a parsed effect description into linked GL programs and keeps them in a cache. A call to
 * program() checks the indices and looks up the key; on a miss, build() assembles both stage
 * sources, has the device link them, and then matches the uniforms, blocks and samplers the driver
 * reports against the layout computed at parse time. The result, a PassProgram or an error, goes
 * into the cache, so later calls with the same key do no GL work. The description must already
 * have its chunks expanded and its pass uniforms filled in, as parse_effect leaves them.
 */
#include "engine/render/effect.h"

#include <algorithm>

namespace orvanta::render {
namespace {

// Macros that are off are still defined, as 0, so shaders must test them with #if and not #ifdef.
// For macros A and B with mask 2 the 3.00 text is "#version 300 es", "#define A 0", "#define B 1".
// build() relies on there being exactly one line per macro plus the version line.
std::string prelude(ShaderForm form, const PassDesc& pass, MacroMask macros) {
  std::string text = form == ShaderForm::Glsl300 ? "#version 300 es\n" : "#version 100\n";
  for (size_t i = 0; i < pass.macros.size(); ++i) {
    text += "#define " + pass.macros[i].name + ((macros >> i) & 1 ? " 1\n" : " 0\n");
  }
  return text;
}

// Gives ", macros A B" for the macros that are on, or an empty string when none is, so the result
// can be appended to a message as it is.
std::string macro_list(const PassDesc& pass, MacroMask macros) {
  std::string list;
  for (size_t i = 0; i < pass.macros.size(); ++i) {
    if (!((macros >> i) & 1)) continue;
    list += list.empty() ? ", macros " : " ";
    list += pass.macros[i].name;
  }
  return list;
}

}  // namespace

std::shared_ptr<const Effect> Effect::create(EffectDesc desc) {
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<const Effect>(new Effect(std::move(desc)));
}

Result<std::shared_ptr<const Effect>> Effect::parse(std::string_view text, std::string_view file_name) {
  auto desc = parse_effect(text, file_name);
  if (!desc) return desc.error();
  return create(std::move(*desc));
}

int Effect::find_technique(std::string_view name) const {
  for (size_t i = 0; i < desc_.techniques.size(); ++i) {
    if (desc_.techniques[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

MacroMask Effect::default_macros(int technique, int pass_index) const {
  MacroMask mask = 0;
  const PassDesc& p = pass(technique, pass_index);
  for (size_t i = 0; i < p.macros.size(); ++i) {
    // The 1 is widened to MacroMask before the shift, because a plain int could not reach bits 32
    // to 63.
    if (p.macros[i].default_on) mask |= MacroMask{1} << i;
  }
  return mask;
}

std::string Effect::stage_source(ShaderForm form, int technique, int pass_index, ShaderStage stage,
                                 MacroMask macros) const {
  const PassDesc& p = pass(technique, pass_index);
  // Both shaders are dereferenced without a check; parse_effect has already refused passes whose
  // shaders, or one of their forms, are missing.
  const ShaderSectionDesc* section = desc_.find_shader(stage == ShaderStage::Vertex ? p.vertex : p.fragment);
  return prelude(form, p, macros) + (form == ShaderForm::Glsl300 ? section->glsl300 : section->glsl100);
}

Result<const PassProgram*> Effect::program(Device& device, int technique, int pass_index, MacroMask macros) const {
  if (technique < 0 || technique >= technique_count() || pass_index < 0 || pass_index >= pass_count(technique)) {
    return Error{ErrorCode::InvalidArgument, "effect '" + desc_.name + "' has no technique " + std::to_string(technique) +
                                                 " pass " + std::to_string(pass_index)};
  }
  // The device's serial is part of the key, so a program is looked up only for the device it was
  // built on.
  const Key key{device.serial(), technique, pass_index, macros};
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    auto built = build(device, technique, pass_index, macros);
    Entry entry;
    if (built) {
      entry.program = std::move(*built);
    } else {
      entry.error = built.error();
    }
    it = cache_.emplace(key, std::move(entry)).first;
  }
  // An entry without a program is a cached failure. The returned pointer stays good while the
  // effect lives, since map entries are not erased and the program sits behind a unique_ptr.
  if (!it->second.program) return it->second.error;
  return static_cast<const PassProgram*>(it->second.program.get());
}

Result<std::unique_ptr<PassProgram>> Effect::build(Device& device, int technique, int pass_index,
                                                   MacroMask macros) const {
  const Capabilities& caps = device.caps();
  const ShaderForm form = caps.shader_form();
  const PassDesc& p = pass(technique, pass_index);
  const ShaderSectionDesc* vs = desc_.find_shader(p.vertex);
  const ShaderSectionDesc* fs = desc_.find_shader(p.fragment);
  const bool v3 = form == ShaderForm::Glsl300;
  const int prepended = 1 + static_cast<int>(p.macros.size());
  const std::string where = std::string(shader_form_name(form)) + ", technique '" +
                            desc_.techniques[static_cast<size_t>(technique)].name + "' pass " +
                            std::to_string(pass_index) + macro_list(p, macros);

  ProgramDesc pd;
  pd.vertex_source = stage_source(form, technique, pass_index, ShaderStage::Vertex, macros);
  pd.fragment_source = stage_source(form, technique, pass_index, ShaderStage::Fragment, macros);
  pd.vertex_origin = {desc_.file, v3 ? vs->line300 : vs->line100, prepended, "shader '" + vs->name + "' (" + where + ")",
                      v3 ? vs->file_lines300 : vs->file_lines100};
  pd.fragment_origin = {desc_.file, v3 ? fs->line300 : fs->line100, prepended, "shader '" + fs->name + "' (" + where + ")",
                        v3 ? fs->file_lines300 : fs->file_lines100};
  auto handle = device.create_program(pd);
  if (!handle) return handle.error();

  auto prog = std::make_unique<PassProgram>();
  prog->handle = *handle;
  prog->form = form;
  const ProgramInfo& info = *device.program_info(*handle);
  const PassUniforms& u = p.uniforms;
  // From here on the program exists on the device, so each refusal must destroy it before
  // returning; after a failed create_program there is no handle to destroy.
  auto fail = [&](const std::string& what) {
    device.destroy(*handle);
    return Error{ErrorCode::LinkError, desc_.file + ": " + "shader '" + fs->name + "' (" + where + "): " + what};
  };

  // Plain uniforms: loose ones in both forms, block members too in the 1.00 form.
  prog->uniform_locations.assign(u.uniforms.size(), -1);
  prog->uniform_counts.assign(u.uniforms.size(), 0);
  for (size_t i = 0; i < u.uniforms.size(); ++i) {
    const UniformSlot& slot = u.uniforms[i];
    // In the 3.00 form block members reach the shader through a buffer and have no location of
    // their own.
    if (v3 && slot.block >= 0) continue;
    const ActiveUniform* a = info.find_uniform(slot.name);
    // A uniform the linker dropped is not an error; its location stays -1.
    if (!a || a->location < 0 || a->block_index >= 0) continue;
    if (!a->supported || a->type != slot.type) {
      return fail("uniform '" + slot.name + "' has another type in the program than in the effect");
    }
    prog->uniform_locations[i] = a->location;
    // Takes the smaller count, so neither the driver's array nor our storage is overrun: declared
    // 20 with 12 active gives 12. A non-array counts as 1.
    prog->uniform_counts[i] = std::min<int>(a->array_size, static_cast<int>(std::max<uint32_t>(slot.array_size, 1)));
  }

  // Blocks (3.00 form): binding point = block index; our offsets must be the driver's.
  prog->block_bindings.assign(u.blocks.size(), -1);
  prog->block_sizes.assign(u.blocks.size(), 0);
  if (v3) {
    for (size_t b = 0; b < u.blocks.size(); ++b) {
      const BlockLayout& layout = u.blocks[b];
      const ActiveBlock* ab = info.find_block(layout.name);
      if (!ab) continue;
      for (const BlockMember& m : layout.members) {
        for (const ActiveUniform& a : info.uniforms) {
          // Members the driver does not list for this block are simply not compared.
          if (a.block_index != ab->index || a.name != m.name) continue;
          if (a.block_offset != static_cast<int>(m.offset) ||
              (m.array_size > 0 && a.array_stride != static_cast<int>(m.array_stride))) {
            return fail("uniform block '" + layout.name + "': member '" + m.name + "' is at offset " +
                        std::to_string(a.block_offset) + " (stride " + std::to_string(a.array_stride) +
                        ") for the driver, " + std::to_string(m.offset) + " (stride " + std::to_string(m.array_stride) +
                        ") by our std140 layout");
          }
        }
      }
      // A reported limit of 0 or less turns this check off.
      if (caps.max_uniform_block_size > 0 && layout.size > static_cast<uint32_t>(caps.max_uniform_block_size)) {
        return fail("uniform block '" + layout.name + "' exceeds the context's limit of " +
                    std::to_string(caps.max_uniform_block_size) + " bytes");
      }
      prog->block_bindings[b] = static_cast<int>(b);
      // The buffer must cover what the driver expects, which may be more than our layout's size,
      // so the larger one wins.
      prog->block_sizes[b] = std::max<uint32_t>(layout.size, static_cast<uint32_t>(ab->data_size));
      device.set_block_binding(*handle, ab->index, static_cast<int>(b));
    }
  }

  // Texture units: the sprite texture first, then the material's textures in declaration order.
  int unit = 0;
  if (const ActiveUniform* a = info.find_uniform("cc_spriteTexture"); a && a->location >= 0) {
    prog->sprite_texture_unit = unit;
    device.set_sampler_unit(*handle, a->location, unit++);
  }
  prog->texture_units.assign(u.textures.size(), -1);
  for (size_t t = 0; t < u.textures.size(); ++t) {
    const ActiveUniform* a = info.find_uniform(u.textures[t].name);
    if (!a || a->location < 0) continue;
    // Tested before assigning: with a limit of 8 the valid units are 0 to 7.
    if (unit >= caps.max_texture_units) {
      return fail("the pass samples more textures than the context's " + std::to_string(caps.max_texture_units) +
                  " units");
    }
    prog->texture_units[t] = unit;
    device.set_sampler_unit(*handle, a->location, unit++);
  }

  auto location = [&](const char* name) {
    const ActiveUniform* a = info.find_uniform(name);
    return a ? a->location : -1;
  };
  prog->view_proj = location("cc_matViewProj");
  prog->view = location("cc_matView");
  prog->proj = location("cc_matProj");
  prog->world = location("cc_matWorld");
  prog->camera_pos = location("cc_cameraPos");
  return prog;
}

}  // namespace orvanta::render
