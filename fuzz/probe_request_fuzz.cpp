// Fuzz target: the request readers of orvanta-probe (tools/probe: shade, shadow-mesh,
// shadow-map), through the probe's own entry point (probe_call.h).
// Input: the command's name on the first line, the request after it. The effect path given to
// shade and shadow-map names no file, so a request that reads well stops at loading the effect
// (status 1) before any GPU work; shadow-mesh runs the shadow builder and prints its mesh.
// Properties: the status is 0, 1 or 2 and is told on standard error unless 0; a shadow-mesh
// answer is a JSON object {"triangles": [...]}.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "fuzz/probe_call.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const auto [command, request] = fuzz::split_first_line(fuzz::as_text(data, size));
  fuzz::ProbeAnswer answer;
  if (command == "shade" || command == "shadow-map") {
    answer = fuzz::call_probe({command, "--effect", "/nonexistent/fuzz.effect"}, request);
  } else if (command == "shadow-mesh") {
    answer = fuzz::call_probe({command}, request);
  } else {
    return 0;
  }
  fuzz::check(answer.status == 0 || answer.status == 1 || answer.status == 2, "the probe's status is 0, 1 or 2", answer.err);
  if (answer.status != 0) {
    fuzz::check(!answer.err.empty(), "a failing probe says why");
    return 0;
  }
  fuzz::check(command == "shadow-mesh", "shade and shadow-map stop at the missing effect", answer.out);
  const auto mesh = nlohmann::json::parse(answer.out, nullptr, /*allow_exceptions=*/false);
  fuzz::check(mesh.is_object() && mesh.contains("triangles") && mesh["triangles"].is_array(),
              "a shadow-mesh answer is {\"triangles\": [...]}", answer.out);
  return 0;
}
