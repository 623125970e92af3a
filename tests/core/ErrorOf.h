// The message of the error a call raises, for comparing messages in tests.
#pragma once

#include <string>

#include "platform/QuorvelError.h"

template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const TQuorvelError& e) {
    return e.what();
  }
  return "(nothing thrown)";
}
