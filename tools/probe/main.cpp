// orvanta-probe: runs the lighting's real code on JSON read from standard input.
//
//   orvanta-probe shade [--effect PATH] < request.json   (shade_command.h)
//   orvanta-probe shadow-mesh < request.json             (commands.h)
//   orvanta-probe shadow-map < request.json              (commands.h)
#include <iostream>
#include <string>
#include <vector>

#include "tools/probe/commands.h"
#include "tools/probe/shade_command.h"

namespace {

int usage() {
  std::cerr << "usage: orvanta-probe shade [--effect PATH] < request.json\n"
               "       orvanta-probe shadow-mesh < request.json\n"
               "       orvanta-probe shadow-map < request.json\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    const std::string command = argv[1];
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (command == "shadow-mesh") return orvanta::probe::shadow_mesh_command(rest);
    if (command == "shadow-map") return orvanta::probe::shadow_map_command(rest);
    if (command == "tmx") return orvanta::probe::tmx_command(rest);
  }
  if (argc < 2 || std::string(argv[1]) != "shade") return usage();
  std::string effect_path;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--effect" && i + 1 < argc) effect_path = argv[++i];
    else return usage();
  }
  return orvanta::probe::shade_command(effect_path);
}
