#include "tools/probe/commands.h"

#include <iostream>

namespace orvanta::probe {

int shadow_mesh_command(std::span<const std::string> /*args*/) {
  std::cerr << "orvanta-probe: shadow-mesh is not built yet\n";
  return 1;
}

}  // namespace orvanta::probe
