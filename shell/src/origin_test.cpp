/*
 * Checks both functions with tables of input and expected text: which origin a URI yields, and
 * which address a start page and query become. The start page cases also pass their result through
 * origin_of, so the two functions are tested together.
 */
#include "shell/src/origin.h"

#include <gtest/gtest.h>

#include "shell/src/request.h"

namespace orvanta {
namespace {

// The host is compared whole: localhost.evil.example keeps its full name and does not shrink to
// localhost. The rows that expect "" lack a scheme, the "//" or an authority.
TEST(OriginOf, NormalisesSchemeAndHostAndKeepsPorts) {
  const struct {
    const char* uri;
    const char* origin;
  } cases[] = {
      {"orvanta://localhost/index.html", "orvanta://localhost"},
      {"orvanta://localhost", "orvanta://localhost"},
      {"ORVANTA://LocalHost/x?y#z", "orvanta://localhost"},
      {"orvanta://localhost?x", "orvanta://localhost"},
      {"orvanta://user@localhost/", "orvanta://localhost"},
      {"orvanta://localhost:8080/", "orvanta://localhost:8080"},
      {"orvanta://localhost.evil.example/", "orvanta://localhost.evil.example"},
      {"orvanta://evil.example\\@localhost/", "orvanta://evil.example"},
      {"https://example.com/a", "https://example.com"},
      {"about:blank", ""},
      {"data:text/html,hi", ""},
      {"orvanta:///index.html", ""},
      {"/index.html", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
}

TEST(StartUrl, PutsApplicationPathsAtTheApplicationOriginAndKeepsUrls) {
  const struct {
    const char* page;
    std::string url;
  } cases[] = {
      {"index.html", std::string(kAppOrigin) + "/index.html"},
      {"/index.html", std::string(kAppOrigin) + "/index.html"},
      {"//src/page.html?x=1", std::string(kAppOrigin) + "/src/page.html?x=1"},
      {"", std::string(kAppOrigin) + "/"},
      {"https://example.com/a", "https://example.com/a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(start_url(c.page), c.url) << c.page;
    // Checks that the built address yields the same origin as the expected one, so an application
    // path ends up at the application origin.
    EXPECT_EQ(origin_of(start_url(c.page)), origin_of(c.url)) << c.page;
  }
}

// The rows cover each way to join: "?" where there is no query, "&" after one, nothing after a
// bare "?", and in front of a fragment, even one that holds a "?".
TEST(StartUrl, AddsAQueryToTheAddress) {
  const struct {
    const char* page;
    std::string url;
  } cases[] = {
      {"index.html", std::string(kAppOrigin) + "/index.html?log-fps"},
      {"page.html?x=1", std::string(kAppOrigin) + "/page.html?x=1&log-fps"},
      {"page.html?", std::string(kAppOrigin) + "/page.html?log-fps"},
      {"page.html#top", std::string(kAppOrigin) + "/page.html?log-fps#top"},
      {"https://example.com/a?b#c?d", "https://example.com/a?b&log-fps#c?d"},
  };
  for (const auto& c : cases) EXPECT_EQ(start_url(c.page, "log-fps"), c.url) << c.page;
}

}  // namespace
}  // namespace orvanta
