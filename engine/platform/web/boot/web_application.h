// The application the page's engine runs. The web boot (this folder) knows no application: the
// program that links it defines this function in its own folder, and the engine module calls it
// once, when the page first reaches the engine.
#pragma once

#include "engine/boot/application.h"

namespace orvanta::boot {

Application web_application();

}  // namespace orvanta::boot
