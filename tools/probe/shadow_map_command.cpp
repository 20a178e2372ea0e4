#include "tools/probe/commands.h"

#include <iostream>

namespace orvanta::probe {

int shadow_map_command(std::span<const std::string> /*args*/) {
  std::cerr << "orvanta-probe: shadow-map is not built yet\n";
  return 1;
}

}  // namespace orvanta::probe
