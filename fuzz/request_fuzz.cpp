// Fuzz target: answering a request of the web view from the catalogue compiled into the
// executable (shell/src/request.h). Input: the request target ("/src/settings.json?v=2"), as the
// web view hands it over; the origin is the application's.
// Properties: a catalogue key starts with "/" and holds no empty or "." segment; an answer is
// status 200 with the bytes of a catalogue file, whole.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "shell/src/request.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const std::string_view target = fuzz::as_text(data, size);
  const std::string path = request_detail::requested_path(target);
  const std::string key = request_detail::key_of(path);
  fuzz::check(key.starts_with('/'), "a key starts with '/'", key);
  fuzz::check(key == "/" || (key.find("//") == std::string::npos && !key.ends_with('/') &&
                             key.find("/./") == std::string::npos && !key.ends_with("/.")),
              "a key holds no empty or '.' segment", key);

  const Catalogue& catalogue = embedded_catalogue();
  const auto answer = answer_request(catalogue, target);
  if (!answer) return 0;
  fuzz::check(answer->status == 200, "an answer has status 200");
  const auto whole = std::any_of(catalogue.entries().begin(), catalogue.entries().end(),
                                 [&](const CatalogueEntry& e) { return e.decoded_size == answer->body.size(); });
  fuzz::check(whole, "an answer's body is a whole catalogue file");
  return 0;
}
