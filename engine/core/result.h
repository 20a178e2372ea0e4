// Result<T> and Status for the engine: the project's shared error values (common/result.h).
// Error texts are stable: tests compare them whole, and the loader writes them to the console
// unchanged. No exceptions are used for expected failures.
#pragma once

#include "common/result.h"

namespace orvanta::engine {

using orvanta::Error;
using orvanta::Result;
using orvanta::Status;

}  // namespace orvanta::engine
