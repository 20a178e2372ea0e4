// orvanta: opens the window "main" whose web view runs the front end from the embedded catalogue.
// Reads no configuration: everything is compiled in. The arguments it knows are --log-fps (the
// frame-rate log on standard output) and --scene FILE (a saved scene in place of the built-in one),
// start_options.h; any other is ignored.
#include "shell/src/run.h"
#include "shell/src/start_options.h"

int main(int argc, char** argv) {
  const orvanta::StartOptions options = orvanta::read_start_options(argc, argv);
  return orvanta::run(
      [&] {
        orvanta::AppContext context = orvanta::build_app_context();
        orvanta::apply_start_options(options, context);
        return context;
      },
      orvanta::run_shell);
}
