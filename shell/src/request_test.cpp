/*
 * Checks request answering end to end against a small catalogue built in memory, and the path and
 * key steps on their own. The fixture keeps source files, their encoded streams and the catalogue
 * entries in parallel vectors, so one index means the same file in all three. Tests change the
 * files and build again, or change a stream and its entry to imitate damage, then compare the
 * answer with the original file contents.
 */
#include "shell/src/request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/embed_catalogue/catalogue_builder.h"

namespace orvanta {
namespace {

using catalogue_builder::Bytes;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A small catalogue with one file of every kind the request answering distinguishes.
class RequestTest : public ::testing::Test {
 protected:
  // The order matters to later tests: the entry page must stay at index 0 and "/src/settings.json"
  // at index 1, because they are erased or damaged by position.
  void SetUp() override {
    add("/index.html", "<!DOCTYPE html><html><body>entry</body></html>");
    add("/src/settings.json", "{\"CocosEngine\":\"3.8.6\"}");
    add("/style.css", "body { color: #888; }");
    // Binary contents are given with a length so that zero bytes in them, as in the font and wasm
    // files below, do not end the string.
    add("/src/effect.bin", std::string("\x01\x02\x03", 3));
    add("/cocos-js/cc.js", "export const game = {};");
    add("/assets/x.png", std::string("\x89PNG\r\n\x1a\n....", 12));
    add("/assets/font.ttf", std::string("\x00\x01\x00\x00\x00\x10", 6));
    add("/assets/engine.wasm", std::string("\x00"
                                           "asm\x01\x00\x00\x00",
                                           8));
    add("/assets/map.tmx", "<?xml version=\"1.0\"?><map/>");
    // Has no HTML signature on purpose, so its type has to come from the requested path.
    add("/notes.html", "plain words");
    add("/docs/index.html", "<p>docs</p>");
    add("/LICENSE", "all rights reserved");
    build();
  }

  void add(std::string key, std::string content) { files_.push_back({std::move(key), bytes(content)}); }
  void build() {
    // Starts from empty vectors so that a test can call this again after changing files_.
    streams_.clear();
    entries_.clear();
    streams_.reserve(files_.size());
    for (const auto& f : files_) streams_.push_back(*catalogue_builder::encode_file(f.bytes));
    // Entries hold pointers into streams_, so they are made only once every stream is in place.
    // Replacing a stream later means setting its entry's pointer and size again.
    for (std::size_t i = 0; i < files_.size(); ++i)
      entries_.push_back({files_[i].key, streams_[i].data(), streams_[i].size(), files_[i].bytes.size(),
                          catalogue_hash(files_[i].bytes)});
    catalogue_ = std::make_unique<Catalogue>(entries_);
  }
  // Reads the source files rather than the streams, so the expected body does not depend on
  // encoding or decoding. An unknown key gives an empty string.
  std::string body_of(std::string_view key) const {
    for (const auto& f : files_)
      if (f.key == key) return std::string(f.bytes.begin(), f.bytes.end());
    return "";
  }

  std::vector<catalogue_builder::SourceFile> files_;
  std::vector<Bytes> streams_;
  std::vector<CatalogueEntry> entries_;
  // Declared last and so destroyed first, while the streams that its entries point to still exist.
  std::unique_ptr<Catalogue> catalogue_;
};

// One request: the target sent, the key whose contents must come back, and the expected
// Content-Type.
struct Case {
  std::string target;
  std::string served_key;
  std::string type;
};

TEST_F(RequestTest, SelectsTheEntryAndTypeForEachPath) {
  // Escaped and plain slashes of both kinds lead to the same key, since splitting follows
  // decoding. Keys are compared by case, so "/Index.html" reaches the entry page only as the last
  // fallback. A decoded zero byte stays in the path and makes a key that no file has. In
  // "/%C0%AE%C0%AE/src/settings.json" each of the four bytes becomes U+FFFD, so no ".." arises.
  const std::vector<Case> cases = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/src/settings.json?v=2", "/src/settings.json", "application/json"},
      {"/src/settings.json#top", "/src/settings.json", "application/json"},
      {"/src/settings.json/", "/src/settings.json", "application/json"},
      {"/src%2Fsettings.json", "/src/settings.json", "application/json"},
      {"/src%2fsettings.json", "/src/settings.json", "application/json"},
      {"/src\\settings.json", "/src/settings.json", "application/json"},
      {"/src%5Csettings.json", "/src/settings.json", "application/json"},
      {"//./src//./settings.json", "/src/settings.json", "application/json"},
      {"/src/%2E/settings.json", "/src/settings.json", "application/json"},
      {"/style.css", "/style.css", "text/css"},
      {"/src/effect.bin", "/src/effect.bin", "application/octet-stream"},
      {"/cocos-js/cc.js", "/cocos-js/cc.js", "text/javascript"},
      {"/assets/x.png", "/assets/x.png", "image/png"},
      {"/assets/font.ttf", "/assets/font.ttf", "application/font-sfnt"},
      {"/assets/engine.wasm", "/assets/engine.wasm", "application/wasm"},
      {"/assets/map.tmx", "/assets/map.tmx", "text/xml"},
      {"/LICENSE", "/LICENSE", "text/html"},
      // Fallbacks: path + ".html", path + "/index.html", then the entry page.
      {"/notes", "/notes.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/Index.html", "/index.html", "text/html"},
      {"/assets/main", "/index.html", "text/html"},
      {"/missing.json", "/index.html", "text/html"},
      {"/cocos-js/missing.js", "/index.html", "text/html"},
      // Hostile paths end in a catalogue entry or the entry page, never anywhere else.
      {"/../../etc/passwd", "/index.html", "text/html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
      {"/..%2f..%2fetc%2fpasswd", "/index.html", "text/html"},
      {"/..%5c..%5cetc%5cpasswd", "/index.html", "text/html"},
      {"/src/../src/settings.json", "/index.html", "text/html"},
      {"/src/settings.json%00", "/index.html", "text/html"},
      {"/src/settings.json%00.png", "/index.html", "text/html"},
      {"/%C0%AE%C0%AE/src/settings.json", "/index.html", "text/html"},
      {"/%", "/index.html", "text/html"},
      {"/%4", "/index.html", "text/html"},
      {"/%zz", "/index.html", "text/html"},
      {"/src/settings.json%", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("target \"" + c.target + "\"");
    auto r = answer_request(*catalogue_, c.target, "orvanta://localhost");
    // Asserted rather than expected, because the lines below dereference the result; the header
    // count is asserted before indexing for the same reason.
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(std::string(r->body.begin(), r->body.end()), body_of(c.served_key));
    ASSERT_EQ(r->headers.size(), 2u);
    EXPECT_EQ(r->headers[0], std::make_pair(std::string("Content-Type"), c.type));
    // The origin passed in must come back unchanged, after the content type.
    EXPECT_EQ(r->headers[1],
              std::make_pair(std::string("Access-Control-Allow-Origin"), std::string("orvanta://localhost")));
  }
}

TEST(RequestPath, PercentDecodingAndUtf8) {
  using request_detail::requested_path;
  // For "/a//" the last "/" goes first, then the leading one, leaving "a/". For "/%2F" the target
  // does not end in "/" yet, so decoding gives "//" and only the leading one is dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/%E2%82%AC.png", "\xE2\x82\xAC.png"},  // valid UTF-8 passes
      {"/%e2%82%ac", "\xE2\x82\xAC"},
      {"/a%F0%9F", "a\xEF\xBF\xBD"},                           // truncated sequence: one U+FFFD
      {"/%C0%AE", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong: never a "."
      {"/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"/%FF", "\xEF\xBF\xBD"},
      {"/%41%4", "A%4"},
      {"/%zz%", "%zz%"},
      {"/a/", "a"},
      {"/a//", "a/"},  // only one trailing "/" goes
      {"/%2F", "/"},   // decoded after the trailing "/" went
      {"//a", "/a"},   // one leading "/" goes
      {"/?", "index.html"},
      {"?x", "index.html"},
  };
  for (const auto& [target, expected] : cases) EXPECT_EQ(requested_path(target), expected) << target;
}

TEST(RequestKey, SplitsAtBothSlashesAndKeepsDotDot) {
  using request_detail::key_of;
  EXPECT_EQ(key_of("src/settings.json"), "/src/settings.json");
  EXPECT_EQ(key_of("src\\./settings.json"), "/src/settings.json");
  // ".." is not resolved against "a", so the key matches an entry only if one is literally named
  // that way.
  EXPECT_EQ(key_of("a/../b"), "/a/../b");
  // With every part dropped the key is a bare "/", not an empty string.
  EXPECT_EQ(key_of("./"), "/");
}

TEST_F(RequestTest, TypeFollowsTheRequestedPathNotTheFallbackKey) {
  // "/notes" falls back to "/notes.html", whose body has no HTML signature: the requested path
  // has no extension, so it is served as text/html; a missing script gets the entry page as HTML.
  auto notes = answer_request(*catalogue_, "/notes");
  ASSERT_TRUE(notes.ok());
  EXPECT_EQ(notes->headers[0].second, "text/html");
  // "/notes.css", "/notes.css.html" and "/notes.css/index.html" are all absent, so the entry page
  // answers. Its "<!DOCTYPE html" signature is found before the "css" extension is considered.
  auto css = answer_request(*catalogue_, "/notes.css");
  ASSERT_TRUE(css.ok());
  EXPECT_EQ(std::string(css->body.begin(), css->body.end()), "<!DOCTYPE html><html><body>entry</body></html>");
  EXPECT_EQ(css->headers[0].second, "text/html");
}

TEST_F(RequestTest, DamagedStreamsCountAsAbsent) {
  const std::size_t settings = 1;
  // A copy, because the loop overwrites the stream in place and each damage must start from the
  // intact bytes.
  const Bytes good = streams_[settings];
  const std::vector<std::pair<std::string, Bytes>> damages = [&] {
    std::vector<std::pair<std::string, Bytes>> d;
    d.push_back({"truncated", Bytes(good.begin(), good.end() - 1)});
    Bytes flipped = good;
    // Changes a single bit in the middle and leaves the length as it was, so the size alone cannot
    // reveal the damage.
    flipped[flipped.size() / 2] ^= 0x40;
    d.push_back({"byte flipped", flipped});
    Bytes junk = good;
    junk.push_back(0x00);
    d.push_back({"trailing junk", junk});
    d.push_back({"empty", Bytes()});
    return d;
  }();
  for (const auto& [name, stream] : damages) {
    SCOPED_TRACE(name);
    streams_[settings] = stream;
    // Assigning the stream may move its storage, so the entry is pointed at it again before a
    // catalogue is made from the entries.
    entries_[settings].stream = streams_[settings].data();
    entries_[settings].stream_size = streams_[settings].size();
    Catalogue damaged(entries_);
    EXPECT_FALSE(damaged.load("/src/settings.json").has_value());
    // The damaged file is passed over like a missing one, and the request falls through to the
    // entry page instead of failing.
    auto r = answer_request(damaged, "/src/settings.json");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(std::string(r->body.begin(), r->body.end()), body_of("/index.html"));
  }
  // A stream that decodes to another size than recorded is damaged too.
  streams_[settings] = good;
  entries_[settings].stream = streams_[settings].data();
  entries_[settings].stream_size = good.size();
  // The intact stream is back, so only the recorded size is wrong. The settings text has 23 bytes,
  // hence 22 and 24 are tried.
  for (std::size_t wrong : {entries_[settings].decoded_size - 1, entries_[settings].decoded_size + 1}) {
    auto entries = entries_;
    entries[settings].decoded_size = wrong;
    EXPECT_FALSE(Catalogue(entries).load("/src/settings.json").has_value()) << wrong;
  }
}

TEST_F(RequestTest, FailsOnlyWhenEveryCandidateFails) {
  // Without this file the last candidate, "/index.html", fails as well, which is the only way to
  // reach the error.
  files_.erase(files_.begin());  // no entry page
  build();
  auto r = answer_request(*catalogue_, "/nothing/here?x=1");
  ASSERT_FALSE(r.ok());
  // The message carries the path after cutting and decoding: no leading "/" and no query.
  EXPECT_EQ(r.message(), "asset not found: nothing/here");
  EXPECT_TRUE(answer_request(*catalogue_, "/src/settings.json").ok());
}

TEST_F(RequestTest, HugePathsEndInTheEntryPage) {
  // The three targets are about 1 MiB in one part, 100000 ".." parts, and 900000 bytes of escapes
  // that decode to 300000. Each must be worked through to the end and still match no entry but the
  // last fallback.
  std::string long_path = "/" + std::string(1 << 20, 'a');
  std::string many_parts;
  for (int i = 0; i < 100000; ++i) many_parts += "/..";
  std::string many_escapes;
  for (int i = 0; i < 100000; ++i) many_escapes += "%2e%2e%2f";
  for (const auto* target : {&long_path, &many_parts, &many_escapes}) {
    auto r = answer_request(*catalogue_, *target);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(std::string(r->body.begin(), r->body.end()), body_of("/index.html"));
  }
}

}  // namespace
}  // namespace orvanta
