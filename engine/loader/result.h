// Result<T> and Status for the loader: the project's shared error values (common/result.h). The
// texts are stable; the boot writes them to the console unchanged.
#pragma once

#include "common/result.h"

namespace orvanta::loader {

using orvanta::Error;
using orvanta::Result;
using orvanta::Status;

}  // namespace orvanta::loader
