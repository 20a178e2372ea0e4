/*
 * Finds the uniforms and uniform blocks that a GLSL source declares, without compiling it. The
 * lexer first turns the whole text into tokens, setting aside integer #defines and marking where
 * directives stood. The parser then walks the tokens once, skips everything inside braces or not
 * starting with layout or uniform, and collects the declarations. Array sizes given by name are
 * looked up in the lexer's defines. The first declaration it cannot read ends the scan with an
 * error naming the line.
 */
#include "engine/render/detail/glsl_scan.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace orvanta::render::detail {
namespace {

struct Token {
  std::string text;
  int line = 0;
  int preprocessor_line = 0;  // line of a preprocessor directive just before this token (0: none)
};

// The cast matters: the character functions are undefined for negative values, which a plain char
// can hold for non-ASCII bytes.
bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits into tokens, dropping comments; preprocessor lines are not tokens, but simple integer
// #defines are recorded and their position is marked on the next token.
struct Lexer {
  std::vector<Token> tokens;
  std::map<std::string, long long, std::less<>> defines;

  void run(std::string_view s) {
    int line = 1;
    // True until a token is seen on the line. A '#' counts as a directive only then, so spaces or
    // a comment may precede it but code may not.
    bool at_line_start = true;
    int pending_line = 0;
    size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '\n') {
        ++line;
        at_line_start = true;
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
        while (i < s.size() && s[i] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        i += 2;
        while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
          if (s[i] == '\n') ++line;
          ++i;
        }
        i += 2;
        continue;
      }
      if (c == '#' && at_line_start) {
        // Kept apart from line, which the continuations below advance, so that an error names the
        // line where the directive begins.
        const int directive_line = line;
        size_t end = i;
        // A preprocessor line, with backslash continuations.
        while (end < s.size() && s[end] != '\n') {
          if (s[end] == '\\' && end + 1 < s.size() && s[end + 1] == '\n') {
            ++line;
            end += 2;
            continue;
          }
          ++end;
        }
        record_define(s.substr(i + 1, end - i - 1));
        // Of several directives in a row the first one's line is kept, and the next token takes
        // it.
        if (pending_line == 0) pending_line = directive_line;
        i = end;
        continue;
      }
      at_line_start = false;
      Token t;
      t.line = line;
      t.preprocessor_line = pending_line;
      pending_line = 0;
      if (is_ident_start(c)) {
        size_t end = i;
        while (end < s.size() && is_ident_char(s[end])) ++end;
        t.text = std::string(s.substr(i, end - i));
        i = end;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        // Takes suffixes and hex digits along, so 1.0, 4u and 0x10 are one token each. An exponent
        // with a sign splits, 1e-3 giving "1e", "-" and "3"; that does no harm, as the parser
        // reads numbers only as array sizes.
        size_t end = i;
        while (end < s.size() && (is_ident_char(s[end]) || s[end] == '.')) ++end;
        t.text = std::string(s.substr(i, end - i));
        i = end;
      } else {
        t.text = std::string(1, c);
        ++i;
      }
      tokens.push_back(std::move(t));
    }
    // The parser looks at the current token without a bounds check and relies on this one being
    // last. It also carries the final line number, for errors at the end of the source, and a
    // directive that no token followed.
    Token end_token;
    end_token.line = line;
    end_token.preprocessor_line = pending_line;
    tokens.push_back(end_token);  // empty text marks the end
  }

  // Takes the text after '#'. "define COUNT 30" records COUNT as 30; "define F(x) x" and "define
  // SCALE 4.0" are passed over, because the value must be a decimal integer to its last character.
  void record_define(std::string_view directive) {
    auto skip_space = [&] {
      while (!directive.empty() && (directive.front() == ' ' || directive.front() == '\t')) directive.remove_prefix(1);
    };
    skip_space();
    if (directive.substr(0, 6) != "define") return;
    directive.remove_prefix(6);
    skip_space();
    size_t n = 0;
    while (n < directive.size() && is_ident_char(directive[n])) ++n;
    const std::string name(directive.substr(0, n));
    directive.remove_prefix(n);
    skip_space();
    while (!directive.empty() && std::isspace(static_cast<unsigned char>(directive.back()))) directive.remove_suffix(1);
    // strtoll needs a terminated string, which a view into the source is not.
    const std::string value(directive);
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would otherwise
    // reject a good value.
    errno = 0;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    if (!name.empty() && !value.empty() && end && *end == '\0' && errno != ERANGE) defines[name] = v;
  }
};

bool is_precision(std::string_view t) { return t == "lowp" || t == "mediump" || t == "highp"; }

class Parser {
 public:
  explicit Parser(const Lexer& lexer) : lx_(lexer), t_(lexer.tokens) {}

  // Directives are not evaluated, so a uniform under an #if is listed whichever branch would be
  // compiled.
  Result<GlslDecls> run() {
    GlslDecls out;
    int depth = 0;
    bool default_std140 = false;
    while (!at_end()) {
      const std::string& tok = peek().text;
      if (tok == "{") {
        ++depth;
        ++pos_;
        continue;
      }
      if (tok == "}") {
        --depth;
        ++pos_;
        continue;
      }
      // Anything inside braces is a function body or a struct here, since parse_block consumes the
      // braces of uniform blocks itself.
      if (depth != 0 || (tok != "layout" && tok != "uniform")) {
        ++pos_;
        continue;
      }
      // [layout(...)] uniform ...
      bool std140 = false;
      bool has_layout = false;
      if (tok == "layout") {
        has_layout = true;
        ++pos_;
        if (!expect("(")) return error("expected '(' after layout");
        while (!at_end() && peek().text != ")") {
          if (peek().text == "std140") std140 = true;
          ++pos_;
        }
        if (!expect(")")) return error("unterminated layout qualifier");
        // The position stays on the token after the ')', and the main loop skips on from there.
        if (peek().text != "uniform") continue;  // layout on an in/out variable
      }
      const int line = peek().line;
      ++pos_;  // uniform
      if (peek().text == ";") {
        // `layout(std140) uniform;` sets the default for the blocks that follow.
        if (has_layout) default_std140 = std140;
        ++pos_;
        continue;
      }
      // Two tokens decide: "uniform Name {" opens a block, while "uniform vec4 tint" and "uniform
      // highp vec4 tint" go on to the plain declarators.
      if (is_ident_start(peek().text[0]) && pos_ + 1 < t_.size() && t_[pos_ + 1].text == "{") {
        auto block = parse_block(line, std140 || default_std140);
        if (!block) return block.error();
        out.blocks.push_back(std::move(*block));
        continue;
      }
      auto decls = parse_declarators(line);
      if (!decls) return decls.error();
      for (UniformDecl& d : *decls) out.uniforms.push_back(std::move(d));
    }
    return out;
  }

 private:
  const Token& peek() const { return t_[pos_]; }
  // Only the closing token has empty text; each token read from the source holds at least one
  // character.
  bool at_end() const { return t_[pos_].text.empty(); }
  bool expect(std::string_view text) {
    if (peek().text != text) return false;
    ++pos_;
    return true;
  }
  Error error(const std::string& what) const {
    return Error{ErrorCode::ParseError, "line " + std::to_string(peek().line) + ": " + what};
  }
  Error preprocessor_in_block(const std::string& block) const {
    return Error{ErrorCode::ParseError, "line " + std::to_string(peek().preprocessor_line) +
                                            ": preprocessor lines inside uniform block '" + block + "' are not supported"};
  }

  // After the type: NAME [ '[' N ']' ] { ',' NAME [ '[' N ']' ] } ';'
  Result<std::vector<UniformDecl>> parse_declarators(int line) {
    while (is_precision(peek().text)) ++pos_;
    const std::string type_name = peek().text;
    const auto type = parse_uniform_type(type_name);
    if (!type) return error("unsupported uniform type '" + type_name + "'");
    ++pos_;
    std::vector<UniformDecl> out;
    // One pass per name, all sharing the type: "vec4 a, b[2];" gives a and then b with array size
    // 2.
    for (;;) {
      if (at_end() || !is_ident_start(peek().text[0])) return error("expected a uniform name after '" + type_name + "'");
      UniformDecl d;
      d.name = peek().text;
      d.type = *type;
      d.line = line;
      ++pos_;
      if (peek().text == "[") {
        ++pos_;
        auto size = parse_array_size(d.name);
        if (!size) return size.error();
        d.array_size = *size;
        if (!expect("]")) return error("expected ']' after the array size of '" + d.name + "'");
      }
      out.push_back(std::move(d));
      if (expect(",")) continue;
      if (expect(";")) return out;
      // The name comes from the list because d was moved into it above.
      return error("expected ';' after uniform '" + out.back().name + "'");
    }
  }

  // Reads a single token, either a decimal literal or a recorded #define. Expressions are not
  // worked out: in "[N * 2]" N is accepted and the caller then fails on the missing ']'.
  Result<uint32_t> parse_array_size(const std::string& name) {
    const std::string& text = peek().text;
    long long value = -1;
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
      char* end = nullptr;
      errno = 0;
      value = std::strtoll(text.c_str(), &end, 10);
      // Refuses literals with anything after the digits: "4u" stops at the u, and "0x10" reads as
      // 0 and stops at the x.
      if (!end || *end != '\0' || errno == ERANGE) value = -1;
    } else if (auto it = lx_.defines.find(text); it != lx_.defines.end()) {
      value = it->second;
    }
    if (value <= 0) return error("the array size of '" + name + "' must be a positive integer or a #define of one");
    if (value > static_cast<long long>(kMaxArraySize))
      return error("the array size of '" + name + "' is past " + std::to_string(kMaxArraySize));
    ++pos_;
    return static_cast<uint32_t>(value);
  }

  // Expects the position on the block's name with '{' behind it, which the caller has checked, and
  // ends after the closing ';'.
  Result<BlockDecl> parse_block(int line, bool std140) {
    BlockDecl block;
    block.name = peek().text;
    block.std140 = std140;
    block.line = line;
    pos_ += 2;  // name {
    while (!at_end() && peek().text != "}") {
      // A conditional directive could add or remove members and so shift the offsets of those
      // after it. As conditions are not evaluated here, the block is refused instead of being
      // described wrongly.
      if (peek().preprocessor_line) return preprocessor_in_block(block.name);
      if (peek().text == "layout") {  // member layout qualifiers (row_major ...) are ignored
        ++pos_;
        if (!expect("(")) return error("expected '(' after layout");
        while (!at_end() && peek().text != ")") ++pos_;
        if (!expect(")")) return error("unterminated layout qualifier");
      }
      auto members = parse_declarators(peek().line);
      if (!members) return members.error();
      for (UniformDecl& m : *members) {
        // GLSL allows samplers only as plain uniforms, not as block members.
        if (m.type == UniformType::Sampler2D) return error("uniform block '" + block.name + "' cannot hold a sampler");
        block.members.push_back(std::move(m));
      }
    }
    // The loop checks only the tokens that begin a member, so a directive right before the '}',
    // such as a closing #endif, is caught here.
    if (peek().preprocessor_line) return preprocessor_in_block(block.name);
    if (!expect("}")) return error("unterminated uniform block '" + block.name + "'");
    // Optional instance name (and array size, which this engine does not support).
    if (!at_end() && is_ident_start(peek().text[0])) {
      // The instance name is read and dropped; the block is known by its block name.
      ++pos_;
      if (peek().text == "[") return error("arrays of uniform block '" + block.name + "' are not supported");
    }
    if (!expect(";")) return error("expected ';' after uniform block '" + block.name + "'");
    return block;
  }

  // Both members refer to the caller's lexer, which must outlive the parser.
  const Lexer& lx_;
  const std::vector<Token>& t_;
  size_t pos_ = 0;
};

}  // namespace

Result<GlslDecls> scan_glsl_uniforms(std::string_view source) {
  Lexer lexer;
  lexer.run(source);
  return Parser(lexer).run();
}

}  // namespace orvanta::render::detail
