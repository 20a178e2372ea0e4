/*
 * Reads the text of an effect file into an EffectDesc and works out the uniform layout of every
 * pass. parse_effect goes through the lines once, collecting GLSL sections and chunks as raw text
 * and turning directives into techniques and passes. Expander then replaces the #include lines
 * with chunk text and records the file line behind each written line. Last, Builder scans the
 * expanded GLSL and merges the declarations of a pass's four sources into slots, blocks and
 * default bytes. This order matters: the scan must see declarations that come from chunks, and
 * errors need the recorded lines. The first error ends the parse.
 */
#include "engine/render/effect_source.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "engine/render/detail/glsl_scan.h"
#include "engine/render/detail/shader_log.h"
#include "engine/render/detail/uniform_storage.h"

namespace orvanta::render {
namespace {

// Splits on blanks, and stops at a word that begins with '#', which starts a comment. A '#' inside
// a word stays part of it: "a#b # c" gives the single word "a#b". The views point into the given
// line, so they are valid only as long as its text.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

std::optional<BlendFactor> parse_factor(std::string_view w) {
  static const std::pair<const char*, BlendFactor> kFactors[] = {
      {"zero", BlendFactor::Zero},
      {"one", BlendFactor::One},
      {"src-color", BlendFactor::SrcColor},
      {"one-minus-src-color", BlendFactor::OneMinusSrcColor},
      {"dst-color", BlendFactor::DstColor},
      {"one-minus-dst-color", BlendFactor::OneMinusDstColor},
      {"src-alpha", BlendFactor::SrcAlpha},
      {"one-minus-src-alpha", BlendFactor::OneMinusSrcAlpha},
      {"dst-alpha", BlendFactor::DstAlpha},
      {"one-minus-dst-alpha", BlendFactor::OneMinusDstAlpha},
      {"src-alpha-saturate", BlendFactor::SrcAlphaSaturate},
  };
  for (const auto& [name, f] : kFactors) {
    if (w == name) return f;
  }
  return std::nullopt;
}

std::optional<BlendOp> parse_op(std::string_view w) {
  if (w == "add") return BlendOp::Add;
  if (w == "subtract") return BlendOp::Subtract;
  if (w == "reverse-subtract") return BlendOp::ReverseSubtract;
  if (w == "min") return BlendOp::Min;
  if (w == "max") return BlendOp::Max;
  return std::nullopt;
}

std::optional<CompareFunc> parse_compare(std::string_view w) {
  static const std::pair<const char*, CompareFunc> kFuncs[] = {
      {"never", CompareFunc::Never},     {"less", CompareFunc::Less},          {"equal", CompareFunc::Equal},
      {"lequal", CompareFunc::LessEqual}, {"greater", CompareFunc::Greater},    {"notequal", CompareFunc::NotEqual},
      {"gequal", CompareFunc::GreaterEqual}, {"always", CompareFunc::Always},
  };
  for (const auto& [name, f] : kFuncs) {
    if (w == name) return f;
  }
  return std::nullopt;
}

std::optional<bool> parse_on_off(std::string_view w) {
  if (w == "on") return true;
  if (w == "off") return false;
  return std::nullopt;
}

bool is_identifier(std::string_view w) {
  if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) return false;
  for (char c : w) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// "vec4" or "vec4[20]" or "texture".
bool parse_property_type(std::string_view w, UniformType& type, uint32_t& array_size) {
  array_size = 0;
  if (w == "texture") {
    type = UniformType::Sampler2D;
    return true;
  }
  const size_t bracket = w.find('[');
  // Without a bracket the length is npos and substr keeps the whole word.
  std::string_view base = w.substr(0, bracket);
  if (bracket != std::string_view::npos) {
    if (w.back() != ']') return false;
    const std::string count(w.substr(bracket + 1, w.size() - bracket - 2));
    char* end = nullptr;
    const long n = std::strtol(count.c_str(), &end, 10);
    // Refuses an empty count, trailing characters and counts below 1, so "vec4[]", "vec4[2x]" and
    // "vec4[0]" all fail.
    if (count.empty() || !end || *end != '\0' || n <= 0) return false;
    array_size = static_cast<uint32_t>(n);
  }
  const auto t = parse_uniform_type(base);
  // Samplers are spelt "texture" in a property, so the GLSL name is refused here, and with it
  // sampler arrays.
  if (!t || *t == UniformType::Sampler2D) return false;
  type = *t;
  return true;
}

const BuiltinUniform* find_builtin(std::string_view name) {
  for (const BuiltinUniform& b : kBuiltinUniforms) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

bool starts_with_cc(std::string_view name) { return name.substr(0, 3) == "cc_"; }

bool is_chunk_name(std::string_view w) {
  if (w.empty()) return false;
  for (char c : w) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  }
  return true;
}

size_t skip_blanks(std::string_view line, size_t i) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  return i;
}

enum class IncludeLine { No, Yes, Malformed };

// Whether `line` is an #include line; `name` gets the chunk's name when it is well formed.
IncludeLine read_include(std::string_view line, std::string_view& name) {
  size_t i = skip_blanks(line, 0);
  if (i >= line.size() || line[i] != '#') return IncludeLine::No;
  i = skip_blanks(line, i + 1);
  if (line.substr(i, 7) != "include") return IncludeLine::No;
  i += 7;
  // "#includes" or "#include_x" is some other directive, left to the GLSL compiler.
  if (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) return IncludeLine::No;
  i = skip_blanks(line, i);
  if (i >= line.size() || line[i] != '<') return IncludeLine::Malformed;
  const size_t close = line.find('>', i + 1);
  if (close == std::string_view::npos) return IncludeLine::Malformed;
  name = line.substr(i + 1, close - i - 1);
  if (!is_chunk_name(name)) return IncludeLine::Malformed;
  i = skip_blanks(line, close + 1);
  if (i < line.size() && line.substr(i, 2) != "//") return IncludeLine::Malformed;
  return IncludeLine::Yes;
}

// A named piece of GLSL that shader sections (and other chunks) include.
struct Chunk {
  std::string name;
  std::string text;
  int first_line = 0;  // file line of the text's first line
  int line = 0;        // file line of its @chunk
  bool used = false;   // included, directly or through other chunks, by a shader section
};

// One parsed GLSL source with where it came from.
struct Source {
  const char* stage;  // "vertex" / "fragment"
  const ShaderSectionDesc* section;
  ShaderForm form;
  const std::string& text() const { return form == ShaderForm::Glsl300 ? section->glsl300 : section->glsl100; }
  int first_line() const { return form == ShaderForm::Glsl300 ? section->line300 : section->line100; }
  int file_line(int source_line) const { return section->file_line(form, source_line); }
  std::string where() const {
    return "shader '" + section->name + "' (" + shader_form_name(form) + ")";
  }
};

class Builder {
 public:
  Builder(std::string file) : file_(std::move(file)) {}

  Error error(int line, const std::string& what) const {
    return Error{ErrorCode::ParseError, file_ + ":" + std::to_string(line) + ": " + what};
  }

  // Works in three steps: scan the four sources and merge equal declarations, turn blocks and
  // plain uniforms into slots with offsets, then write the property values into the default bytes.
  // It reads the shaders after includes are expanded and writes its results into pass.uniforms,
  // which is expected to be empty at the start, since a name already in it counts as a duplicate.
  Status build_pass(const EffectDesc& effect, PassDesc& pass) {
    const ShaderSectionDesc* vs = effect.find_shader(pass.vertex);
    const ShaderSectionDesc* fs = effect.find_shader(pass.fragment);
    if (pass.vertex.empty() || pass.fragment.empty()) return error(pass.line, "pass needs a vertex and a fragment shader");
    if (!vs) return error(pass.line, "unknown shader '" + pass.vertex + "'");
    if (!fs) return error(pass.line, "unknown shader '" + pass.fragment + "'");
    for (const ShaderSectionDesc* s : {vs, fs}) {
      // A start line of 0 means that the form was never declared. Both forms are required,
      // whichever one the device will use.
      if (s->line300 == 0) return error(pass.line, "shader '" + s->name + "' has no glsl300 form");
      if (s->line100 == 0) return error(pass.line, "shader '" + s->name + "' has no glsl100 form");
    }
    // The 3.00 sources come first, so that where the two forms disagree the message usually points
    // at the later 1.00 declaration.
    const Source sources[4] = {{"vertex", vs, ShaderForm::Glsl300},
                               {"fragment", fs, ShaderForm::Glsl300},
                               {"vertex", vs, ShaderForm::Glsl100},
                               {"fragment", fs, ShaderForm::Glsl100}};

    std::vector<detail::BlockDecl> blocks;
    std::vector<int> block_lines;  // file lines, for messages
    // A uniform outside any block, merged over the sources that declare it. The flags record in
    // which forms it was seen, and file_line is its first declaration.
    struct Plain {
      UniformDecl decl;
      int file_line;
      bool in300 = false, in100 = false;
    };
    std::vector<Plain> plain;

    for (const Source& src : sources) {
      auto decls = detail::scan_glsl_uniforms(src.text());
      if (!decls) {
        // "line N: text" from the scanner → the file line.
        const std::string& m = decls.message();
        int line = src.first_line();
        std::string text = m;
        if (m.rfind("line ", 0) == 0) {
          line = src.file_line(std::atoi(m.c_str() + 5));
          text = m.substr(m.find(": ") + 2);
        }
        return error(line, src.where() + ": " + text);
      }
      if (src.form == ShaderForm::Glsl100 && !decls->blocks.empty()) {
        return error(src.file_line(decls->blocks[0].line),
                     src.where() + ": GLSL 1.00 has no uniform blocks (block '" + decls->blocks[0].name + "')");
      }
      for (detail::BlockDecl& b : decls->blocks) {
        const int line = src.file_line(b.line);
        if (!b.std140) return error(line, src.where() + ": uniform block '" + b.name + "' must be layout(std140)");
        if (starts_with_cc(b.name)) return error(line, src.where() + ": block names starting with cc_ are reserved");
        bool found = false;
        for (const detail::BlockDecl& existing : blocks) {
          if (existing.name != b.name) continue;
          found = true;
          bool same = existing.members.size() == b.members.size();
          // Order counts as well as content, because the position of a member decides its offset
          // in the block.
          for (size_t i = 0; same && i < b.members.size(); ++i) {
            same = existing.members[i].name == b.members[i].name && existing.members[i].type == b.members[i].type &&
                   existing.members[i].array_size == b.members[i].array_size;
          }
          if (!same) return error(line, src.where() + ": uniform block '" + b.name + "' differs from its first declaration");
        }
        if (!found) {
          // Moves the declaration away, so b must not be read after this; its line was taken
          // before.
          blocks.push_back(std::move(b));
          block_lines.push_back(line);
        }
      }
      for (UniformDecl& u : decls->uniforms) {
        const int line = src.file_line(u.line);
        // Built-ins are checked for name and type and then dropped. They get no slot, so materials
        // and properties cannot set them.
        if (starts_with_cc(u.name)) {
          const BuiltinUniform* b = find_builtin(u.name);
          if (!b) return error(line, src.where() + ": unknown built-in uniform '" + u.name + "'");
          if (b->type != u.type || u.array_size != 0) {
            return error(line, src.where() + ": built-in '" + u.name + "' is " + uniform_type_name(b->type) + ", not " +
                                   uniform_type_text(u.type, u.array_size));
          }
          continue;
        }
        Plain* existing = nullptr;
        for (Plain& p : plain) {
          if (p.decl.name == u.name) existing = &p;
        }
        if (existing) {
          if (existing->decl.type != u.type || existing->decl.array_size != u.array_size) {
            return error(line, src.where() + ": uniform '" + u.name + "' is " + uniform_type_text(u.type, u.array_size) +
                                   " here but " + uniform_type_text(existing->decl.type, existing->decl.array_size) +
                                   " in an earlier declaration");
          }
        } else {
          plain.push_back({u, line});
          // push_back may move the elements, so the pointer is taken again from the vector and not
          // kept from before.
          existing = &plain.back();
        }
        (src.form == ShaderForm::Glsl300 ? existing->in300 : existing->in100) = true;
      }
    }

    PassUniforms& out = pass.uniforms;
    // Block members: slots stored in their block.
    for (size_t bi = 0; bi < blocks.size(); ++bi) {
      auto layout = layout_std140(blocks[bi].name, blocks[bi].members);
      if (!layout) return error(block_lines[bi], layout.message());
      for (const BlockMember& m : layout->members) {
        if (starts_with_cc(m.name)) return error(block_lines[bi], "block members starting with cc_ are reserved ('" + m.name + "')");
        // At this point the slots come only from blocks, so a hit means that an earlier block has
        // a member of that name. Names must be unique, since slots are looked up by name alone.
        if (out.find_uniform(m.name) >= 0) {
          return error(block_lines[bi], "uniform '" + m.name + "' is declared in two uniform blocks");
        }
        UniformSlot slot;
        slot.name = m.name;
        slot.type = m.type;
        slot.array_size = m.array_size;
        slot.block = static_cast<int>(bi);
        slot.offset = m.offset;
        slot.stride = m.array_stride;
        slot.in_glsl300 = true;
        out.uniforms.push_back(std::move(slot));
      }
      out.blocks.push_back(std::move(*layout));
    }
    // Plain uniforms: the 1.00 twins of block members, samplers, and loose uniforms.
    std::vector<UniformDecl> loose_decls;
    // Blocks are already in the slot list, so a lookup by name tells a 1.00 twin of a block member
    // from a uniform that is in no block.
    for (const Plain& p : plain) {
      if (p.decl.type == UniformType::Sampler2D) {
        if (out.find_uniform(p.decl.name) >= 0) {
          return error(p.file_line, "uniform '" + p.decl.name + "' is a sampler in one declaration and data in another");
        }
        if (p.decl.array_size != 0) return error(p.file_line, "sampler arrays are not supported ('" + p.decl.name + "')");
        out.textures.push_back({p.decl.name, TextureDefault::White});
        continue;
      }
      const int index = out.find_uniform(p.decl.name);
      if (index >= 0) {
        UniformSlot& slot = out.uniforms[static_cast<size_t>(index)];
        // A twin is allowed in the 1.00 form alone; in 3.00 the name would mean both the block
        // member and this uniform.
        if (p.in300) {
          return error(p.file_line, "uniform '" + p.decl.name + "' is both a block member and a plain uniform in GLSL 3.00");
        }
        if (slot.type != p.decl.type || slot.array_size != p.decl.array_size) {
          return error(p.file_line, "uniform '" + p.decl.name + "' is " + uniform_type_text(slot.type, slot.array_size) +
                                        " in GLSL 3.00 but " + uniform_type_text(p.decl.type, p.decl.array_size) +
                                        " in GLSL 1.00");
        }
        // The twin adds no slot. One slot with its block storage then serves both forms: through a
        // buffer in 3.00 and through a plain uniform in 1.00.
        slot.in_glsl100 = true;
        continue;
      }
      loose_decls.push_back(p.decl);
    }
    // Plain uniforms are not in a GL block, but giving them a std140 layout of their own lets
    // their values be stored by offset and stride in the same way as block members.
    auto loose = layout_std140("(plain uniforms)", loose_decls);
    if (!loose) return error(pass.line, loose.message());
    out.loose = std::move(*loose);
    for (const BlockMember& m : out.loose.members) {
      UniformSlot slot;
      slot.name = m.name;
      slot.type = m.type;
      slot.array_size = m.array_size;
      slot.block = -1;
      slot.offset = m.offset;
      slot.stride = m.array_stride;
      // The layout keeps name, type and size but not the forms, so the flags are fetched back from
      // the merged declarations.
      for (const Plain& p : plain) {
        if (p.decl.name == m.name) {
          slot.in_glsl300 = p.in300;
          slot.in_glsl100 = p.in100;
        }
      }
      // Loose slots go after all block members; other per-uniform arrays use the same index, so
      // the order must stay fixed once the pass is built.
      out.uniforms.push_back(std::move(slot));
    }

    // Defaults: zero bytes, then the properties.
    for (const BlockLayout& b : out.blocks) out.block_defaults.emplace_back(b.size);
    out.loose_defaults.assign(out.loose.size, std::byte{0});
    // Must run after all slots exist, because properties find their uniform or sampler by name.
    for (const PropertyDesc& prop : pass.properties) {
      if (prop.type == UniformType::Sampler2D) {
        const int t = out.find_texture(prop.name);
        if (t < 0) return error(prop.line, "property '" + prop.name + "' names no sampler of the pass");
        out.textures[static_cast<size_t>(t)].default_texture = prop.texture_default;
        continue;
      }
      const int index = out.find_uniform(prop.name);
      if (index < 0) return error(prop.line, "property '" + prop.name + "' names no uniform of the pass");
      const UniformSlot& slot = out.uniforms[static_cast<size_t>(index)];
      if (slot.type != prop.type || slot.array_size != prop.array_size) {
        return error(prop.line, "property '" + prop.name + "' is " + uniform_type_text(prop.type, prop.array_size) +
                                    " but the uniform is " + uniform_type_text(slot.type, slot.array_size));
      }
      const uint32_t per = uniform_scalar_count(slot.type);
      const uint32_t elements = std::max<uint32_t>(slot.array_size, 1);
      const size_t n = prop.values.size();
      // A property without values is still checked for name and type, and leaves the uniform at
      // zero.
      if (n == 0) continue;
      // Takes values for one element or for all of them: a vec4[20] accepts 4 or 80.
      if (n != per && n != static_cast<size_t>(per) * elements) {
        return error(prop.line, "property '" + prop.name + "' needs " + std::to_string(per) +
                                    (elements > 1 ? " or " + std::to_string(per * elements) : std::string()) + " values, got " +
                                    std::to_string(n));
      }
      // Tightly packed, four bytes per scalar and without std140 padding; the slot passed to
      // store_elements carries the offset and stride.
      std::vector<std::byte> packed(static_cast<size_t>(per) * elements * 4);
      for (uint32_t e = 0; e < elements; ++e) {
        for (uint32_t c = 0; c < per; ++c) {
          // With values for one element each element repeats them. Otherwise they are read in
          // sequence: for a vec4 array, component 1 of element 2 is value 2 × 4 + 1 = 9.
          const float v = prop.values[n == per ? c : e * per + c];
          std::byte* dst = packed.data() + (static_cast<size_t>(e) * per + c) * 4;
          if (slot.type == UniformType::Int) {
            // Property values are parsed as floats, so an int uniform gets the value cut towards
            // zero: 2.7 becomes 2.
            const int32_t iv = static_cast<int32_t>(v);
            std::memcpy(dst, &iv, 4);
          } else {
            std::memcpy(dst, &v, 4);
          }
        }
      }
      std::vector<std::byte>& area = slot.block >= 0 ? out.block_defaults[static_cast<size_t>(slot.block)] : out.loose_defaults;
      detail::store_elements(area, slot, 0, elements, packed.data());
    }
    return {};
  }

 private:
  std::string file_;
};

// Writes sources with their #include lines replaced by the chunks they name, and the file line of
// every line written.
class Expander {
 public:
  Expander(const Builder& builder, std::vector<Chunk>& chunks) : builder_(builder), chunks_(chunks) {}

  // Appends `text`, whose first line is file line `first_line`, to `out` and its lines to `lines`.
  Status expand(std::string_view text, int first_line, std::string& out, std::vector<int>& lines) {
    int line_no = first_line;
    for (size_t pos = 0; pos < text.size(); ++line_no) {
      // find returns npos on a last line without a newline; min turns that into the end of the
      // text.
      const size_t end = std::min(text.find('\n', pos), text.size());
      const std::string_view line = text.substr(pos, end - pos);
      pos = end + 1;
      std::string_view name;
      const IncludeLine kind = read_include(line, name);
      if (kind == IncludeLine::Malformed) return builder_.error(line_no, "usage: #include <CHUNK>");
      if (kind == IncludeLine::No) {
        out.append(line);
        out.push_back('\n');
        lines.push_back(line_no);
        continue;
      }
      Chunk* chunk = find(name);
      if (!chunk) return builder_.error(line_no, "unknown chunk '" + std::string(name) + "'");
      // Only chunks still being expanded count as a cycle, so including one chunk twice in a row
      // is allowed and writes it twice. If a includes b and b includes a, the message shows a -> b
      // -> a.
      if (const auto open = std::find(open_.begin(), open_.end(), chunk); open != open_.end()) {
        std::string cycle;
        for (auto it = open; it != open_.end(); ++it) cycle += (*it)->name + " -> ";
        return builder_.error(line_no, "chunk '" + chunk->name + "' includes itself (" + cycle + chunk->name + ")");
      }
      // Expansion starts from shader sections alone, so a chunk reached only from an unused chunk
      // stays unmarked.
      chunk->used = true;
      open_.push_back(chunk);
      Status expanded = expand(chunk->text, chunk->first_line, out, lines);
      // Popped before the status is looked at, so open_ is balanced on failure too.
      open_.pop_back();
      if (!expanded) return expanded;
    }
    return {};
  }

 private:
  Chunk* find(std::string_view name) {
    for (Chunk& c : chunks_) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }

  const Builder& builder_;
  std::vector<Chunk>& chunks_;
  std::vector<const Chunk*> open_;  // the chunks being expanded, outermost first
};

}  // namespace

// source_line counts from 1 in the expanded section. The recorded line table is needed because
// included text breaks the simple sum of start line and offset.
int ShaderSectionDesc::file_line(ShaderForm form, int source_line) const {
  return detail::source_file_line(form == ShaderForm::Glsl300 ? file_lines300 : file_lines100,
                                  form == ShaderForm::Glsl300 ? line300 : line100, source_line);
}

// Returns an index and not a pointer, because build_pass keeps adding slots, which may move them.
int PassUniforms::find_uniform(std::string_view name) const {
  for (size_t i = 0; i < uniforms.size(); ++i) {
    if (uniforms[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int PassUniforms::find_texture(std::string_view name) const {
  for (size_t i = 0; i < textures.size(); ++i) {
    if (textures[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const ShaderSectionDesc* EffectDesc::find_shader(std::string_view name) const {
  for (const ShaderSectionDesc& s : shaders) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// A line is read in one of two modes: inside a @shader or @chunk section it is raw GLSL up to
// @end, otherwise it is a directive. The pointers to the current technique, pass, section and
// chunk point into growing vectors, so each is set anew or cleared whenever its vector gains an
// element.
Result<EffectDesc> parse_effect(std::string_view text, std::string_view file_name) {
  EffectDesc effect;
  effect.file = std::string(file_name);
  Builder builder(effect.file);
  auto fail = [&](int line, const std::string& what) { return builder.error(line, what); };

  TechniqueDesc* technique = nullptr;
  PassDesc* pass = nullptr;
  ShaderSectionDesc* section = nullptr;
  ShaderForm section_form = ShaderForm::Glsl300;
  std::vector<Chunk> chunks;
  Chunk* chunk = nullptr;  // the open @chunk section
  std::string section_text;
  int section_line = 0;

  // Reports the line of the section's header, not the place where the missing @end was noticed.
  // Call it only while a section or chunk is open.
  auto unclosed = [&] {
    const std::string what = chunk ? "@chunk '" + chunk->name : "@shader '" + section->name;
    return fail(section_line, what + "' has no @end");
  };

  int line_no = 0;
  size_t pos = 0;
  // The last line sets pos to size + 1, which ends the loop. Because of the <=, a text ending in a
  // newline yields one more empty line: "a\n" counts as two.
  while (pos <= text.size()) {
    const size_t end = text.find('\n', pos);
    const std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++line_no;

    if (section || chunk) {
      // Used for the checks only, so @end may be indented while the GLSL below keeps its blanks.
      const std::string t = trim(line);
      // GLSL has no lines that start with '@': a section header here means the @end was left out.
      if (t.rfind("@shader", 0) == 0 || t.rfind("@chunk", 0) == 0) return unclosed();
      if (t == "@end") {
        if (chunk) {
          chunk->text = std::move(section_text);
        } else {
          (section_form == ShaderForm::Glsl300 ? section->glsl300 : section->glsl100) = std::move(section_text);
        }
        // A moved-from string has unspecified contents, so it is cleared before the next section
        // adds to it.
        section_text.clear();
        section = nullptr;
        chunk = nullptr;
      } else {
        // Every line is kept, including blank ones and those with '#', so that section lines and
        // file lines stay in step.
        section_text.append(line);
        section_text.push_back('\n');
      }
      continue;
    }

    const std::vector<std::string_view> w = split_words(line);
    if (w.empty()) continue;
    const std::string_view key = w[0];
    // Counts the words after the directive, both limits included.
    auto args = [&](size_t min, size_t max) { return w.size() - 1 >= min && w.size() - 1 <= max; };
    auto bad_args = [&](const char* usage) { return fail(line_no, "usage: " + std::string(usage)); };

    if (key == "@shader") {
      if (!args(2, 2)) return bad_args("@shader NAME glsl300|glsl100");
      if (w[2] != "glsl300" && w[2] != "glsl100") return fail(line_no, "unknown shader form '" + std::string(w[2]) + "'");
      section_form = w[2] == "glsl300" ? ShaderForm::Glsl300 : ShaderForm::Glsl100;
      section = nullptr;
      // The two forms of a shader are separate sections under one name, so the second header adds
      // to the existing entry.
      for (ShaderSectionDesc& s : effect.shaders) {
        if (s.name == w[1]) section = &s;
      }
      if (!section) {
        effect.shaders.emplace_back().name = std::string(w[1]);
        section = &effect.shaders.back();
      }
      // 0 stands for "not declared". The stored line is at least 2, as the GLSL starts on the line
      // after the header.
      int& first = section_form == ShaderForm::Glsl300 ? section->line300 : section->line100;
      if (first != 0) return fail(line_no, "shader '" + section->name + "' already has a " + std::string(w[2]) + " form");
      first = line_no + 1;
      section_line = line_no;
      continue;
    }
    if (key == "@chunk") {
      if (!args(1, 1) || !is_chunk_name(w[1])) return bad_args("@chunk NAME");
      for (const Chunk& c : chunks) {
        if (c.name == w[1]) return fail(line_no, "chunk '" + c.name + "' is declared twice");
      }
      chunks.push_back({std::string(w[1]), {}, line_no + 1, line_no});
      chunk = &chunks.back();
      section_line = line_no;
      continue;
    }
    if (key == "@end") return fail(line_no, "@end without @shader or @chunk");
    if (key == "effect") {
      if (!args(1, 1)) return bad_args("effect NAME");
      if (!effect.name.empty()) return fail(line_no, "the effect is already named");
      effect.name = std::string(w[1]);
      continue;
    }
    // Sections were handled above, so @shader and @chunk may come before the effect's name; all
    // other directives need it first.
    if (effect.name.empty()) return fail(line_no, "the file must start with 'effect NAME'");
    if (key == "technique") {
      if (!args(1, 1)) return bad_args("technique NAME");
      effect.techniques.push_back({std::string(w[1]), {}});
      technique = &effect.techniques.back();
      // Cleared because a directive after the new technique must not land in the last pass of the
      // previous one, and because push_back may have moved that pass.
      pass = nullptr;
      continue;
    }
    if (key == "pass") {
      if (!technique) return fail(line_no, "'pass' outside a technique");
      if (!args(0, 1)) return bad_args("pass [NAME]");
      technique->passes.emplace_back();
      pass = &technique->passes.back();
      pass->name = w.size() > 1 ? std::string(w[1]) : std::string();
      pass->line = line_no;
      continue;
    }
    if (!pass) return fail(line_no, "'" + std::string(key) + "' outside a pass");
    PassState& st = pass->state;
    if (key == "vertex" || key == "fragment") {
      if (!args(1, 1)) return bad_args("vertex|fragment SHADER");
      (key == "vertex" ? pass->vertex : pass->fragment) = std::string(w[1]);
    } else if (key == "blend" || key == "blend-alpha") {
      // One word switches blending on or off without touching the factors. With more words,
      // "blend" sets the colour channel and "blend-alpha" the alpha channel, and either one also
      // turns blending on.
      if (key == "blend" && args(1, 1)) {
        const auto on = parse_on_off(w[1]);
        if (!on) return bad_args("blend off | blend SRC DST [OP]");
        st.blend = *on;
        continue;
      }
      if (!args(2, 3)) return bad_args("blend SRC DST [OP]");
      const auto src = parse_factor(w[1]);
      const auto dst = parse_factor(w[2]);
      const auto op = w.size() > 3 ? parse_op(w[3]) : std::optional<BlendOp>(BlendOp::Add);
      if (!src) return fail(line_no, "unknown blend factor '" + std::string(w[1]) + "'");
      if (!dst) return fail(line_no, "unknown blend factor '" + std::string(w[2]) + "'");
      if (!op) return fail(line_no, "unknown blend operation '" + std::string(w[3]) + "'");
      BlendChannel& ch = key == "blend" ? st.color : st.alpha;
      ch = {*src, *dst, *op};
      st.blend = true;
    } else if (key == "write-mask") {
      if (!args(1, 1)) return bad_args("write-mask rgba|none");
      uint8_t mask = 0;
      if (w[1] != "none") {
        for (char c : w[1]) {
          const char* channels = "rgba";
          const char* at = std::strchr(channels, c);
          // strchr also finds the terminating zero of "rgba", so a zero character in the file has
          // to be refused separately.
          if (!at || c == '\0') return fail(line_no, "write-mask takes letters of 'rgba' or 'none'");
          // Red is bit 0 and alpha bit 3, so "rb" gives 1 + 4 = 5, and "none" leaves 0.
          mask |= static_cast<uint8_t>(1u << (at - channels));
        }
      }
      st.write_mask = mask;
    } else if (key == "cull") {
      if (!args(1, 1)) return bad_args("cull none|front|back");
      if (w[1] == "none") {
        st.cull = CullMode::None;
      } else if (w[1] == "front") {
        st.cull = CullMode::Front;
      } else if (w[1] == "back") {
        st.cull = CullMode::Back;
      } else {
        return fail(line_no, "unknown cull mode '" + std::string(w[1]) + "'");
      }
    } else if (key == "depth-test" || key == "depth-write") {
      const auto on = args(1, 1) ? parse_on_off(w[1]) : std::nullopt;
      if (!on) return bad_args("depth-test|depth-write on|off");
      (key == "depth-test" ? st.depth_test : st.depth_write) = *on;
    } else if (key == "depth-func") {
      const auto f = args(1, 1) ? parse_compare(w[1]) : std::nullopt;
      if (!f) return bad_args("depth-func never|less|equal|lequal|greater|notequal|gequal|always");
      st.depth_func = *f;
    } else if (key == "macro") {
      if (!args(1, 2) || !is_identifier(w[1])) return bad_args("macro NAME [on|off]");
      // A macro without on or off starts off.
      const auto on = w.size() > 2 ? parse_on_off(w[2]) : std::optional<bool>(false);
      if (!on) return bad_args("macro NAME [on|off]");
      for (const MacroDesc& m : pass->macros) {
        if (m.name == w[1]) return fail(line_no, "macro '" + std::string(w[1]) + "' is declared twice");
      }
      // A macro mask has one bit per macro in 64 bits, and a macro's place in this list is its bit
      // number.
      if (pass->macros.size() >= 64) return fail(line_no, "a pass has at most 64 macros");
      pass->macros.push_back({std::string(w[1]), *on});
    } else if (key == "property") {
      if (w.size() < 3 || !is_identifier(w[1])) return bad_args("property NAME TYPE [VALUES...]");
      PropertyDesc prop;
      prop.name = std::string(w[1]);
      prop.line = line_no;
      if (!parse_property_type(w[2], prop.type, prop.array_size)) {
        return fail(line_no, "unknown property type '" + std::string(w[2]) + "'");
      }
      if (starts_with_cc(prop.name)) return fail(line_no, "property names starting with cc_ are reserved");
      for (const PropertyDesc& p : pass->properties) {
        if (p.name == prop.name) return fail(line_no, "property '" + prop.name + "' is declared twice");
      }
      if (prop.type == UniformType::Sampler2D) {
        if (w.size() > 4) return bad_args("property NAME texture [white]");
        if (w.size() == 4 && w[3] != "white") return fail(line_no, "unknown texture default '" + std::string(w[3]) + "' (known: white)");
      } else {
        for (size_t i = 3; i < w.size(); ++i) {
          // Copied to a string because strtof needs a terminating zero, which a view into the line
          // does not have.
          const std::string number(w[i]);
          char* endp = nullptr;
          const float v = std::strtof(number.c_str(), &endp);
          if (!endp || *endp != '\0') return fail(line_no, "'" + number + "' is not a number");
          prop.values.push_back(v);
        }
      }
      pass->properties.push_back(std::move(prop));
    } else {
      return fail(line_no, "unknown directive '" + std::string(key) + "'");
    }
  }
  if (section || chunk) return unclosed();
  if (effect.name.empty()) return fail(1, "the file must start with 'effect NAME'");
  // There is no single line to blame, so the message names the last line of the file.
  if (effect.techniques.empty()) return fail(line_no, "the effect has no technique");
  // Chunks are expanded before anything reads the GLSL, so that its declarations count wherever
  // they are written.
  Expander expander(builder, chunks);
  for (ShaderSectionDesc& s : effect.shaders) {
    // A form that was not declared is empty and expands to nothing; build_pass reports it if a
    // pass needs it.
    for (const ShaderForm form : {ShaderForm::Glsl300, ShaderForm::Glsl100}) {
      const bool v3 = form == ShaderForm::Glsl300;
      std::string& source = v3 ? s.glsl300 : s.glsl100;
      std::string expanded;
      std::vector<int>& lines = v3 ? s.file_lines300 : s.file_lines100;
      if (Status st = expander.expand(source, v3 ? s.line300 : s.line100, expanded, lines); !st) return st.error();
      // Assigned only after expand has returned, since it reads from source while writing.
      source = std::move(expanded);
    }
  }
  // Must follow the expansion of all shaders, which is what sets the used flags.
  for (const Chunk& c : chunks) {
    if (!c.used) return fail(c.line, "chunk '" + c.name + "' is not included by any shader");
  }
  for (const ShaderSectionDesc& s : effect.shaders) {
    // The engine writes the #version line itself (it must be the very first line).
    for (const ShaderForm form : {ShaderForm::Glsl300, ShaderForm::Glsl100}) {
      const std::string& source = form == ShaderForm::Glsl300 ? s.glsl300 : s.glsl100;
      const size_t at = source.find_first_not_of(" \t\r\n");
      if (at != std::string::npos && source.compare(at, 8, "#version") == 0) {
        const int lines_before = static_cast<int>(std::count(source.begin(), source.begin() + static_cast<long>(at), '\n'));
        const int line = s.file_line(form, 1 + lines_before);
        return fail(line, "shader '" + s.name + "' must not declare #version: the engine adds it");
      }
    }
  }
  for (TechniqueDesc& t : effect.techniques) {
    if (t.passes.empty()) return fail(line_no, "technique '" + t.name + "' has no pass");
    for (PassDesc& p : t.passes) {
      // Shaders and chunks are final here, so every pass is built from the same expanded text,
      // even when passes share a shader.
      if (Status s = builder.build_pass(effect, p); !s) return s.error();
    }
  }
  return effect;
}

}  // namespace orvanta::render
