// Internal: ORVANTA_SKELETON_TRY(expr) returns the error of a Status-valued expression from the
// enclosing function (which returns a Status or a Result).
#pragma once

#include "common/result.h"

#define ORVANTA_SKELETON_TRY(expr)                                \
  do {                                                            \
    if (::orvanta::Status try_status_ = (expr); !try_status_)     \
      return ::orvanta::Error{try_status_.error()};               \
  } while (0)
