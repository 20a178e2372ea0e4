// orvanta: opens the window "main" whose web view runs the front end from the embedded catalogue.
// Takes no arguments and reads no configuration: everything is compiled in.
#include "shell/src/run.h"

int main() { return orvanta::run(orvanta::build_app_context, orvanta::run_shell); }
