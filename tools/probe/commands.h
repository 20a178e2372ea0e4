// The probe's commands besides `shade` (main.cpp). Each reads its JSON document on standard
// input, prints its JSON answer on standard output and returns the exit status: 0 on success,
// 2 for a malformed document or bad arguments (with a clear message on standard error), 1 when
// the GPU fails. `args` are the arguments after the command's name.
#pragma once

#include <span>
#include <string>

namespace orvanta::probe {

// orvanta-probe shadow-mesh: one light's shadow mesh for the given obstacles.
int shadow_mesh_command(std::span<const std::string> args);
// orvanta-probe shadow-map: meshes drawn into a fresh shadow map, its bytes at world points.
int shadow_map_command(std::span<const std::string> args);
// orvanta-probe tmx FILE.tmx: the map as the engine's TMX reader reads it (tmx_command.cpp); no
// standard input, the file named instead.
int tmx_command(std::span<const std::string> args);

}  // namespace orvanta::probe
