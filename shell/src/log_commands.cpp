/*
 * Turns two checked numbers into one frame-rate line and hands it to the standard-output callback,
 * if one is set.
 */
#include "shell/src/log_commands.h"

#include <nlohmann/json.hpp>

#include "common/frame_rate_line.h"

namespace orvanta::log_commands {
namespace {

Result<double> measure_arg(const CommandCall& call, const char* name) {
  auto v = call.number_arg(name);
  // The negated range test also refuses NaN, which fails both comparisons; `*v < 0 || *v > max`
  // would let it through.
  if (v && !(*v >= 0 && *v <= kMaxFrameRateValue)) {
    return call.invalid("\"" + std::string(name) + "\" must be a number from 0 to 1000000");
  }
  return v;
}

}  // namespace

CommandResult frame_rate(const CommandCall& call) {
  ORVANTA_COMMAND_TRY(fps, measure_arg(call, "fps"));
  ORVANTA_COMMAND_TRY(frame_ms, measure_arg(call, "frameMs"));
  if (call.services.standard_output) call.services.standard_output(frame_rate_line(*fps, *frame_ms));
  return no_answer();
}

}  // namespace orvanta::log_commands
