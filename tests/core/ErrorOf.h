// The message of the error a call raises, for comparing messages in tests.
#pragma once

#include <string>

#include "platform/QuorvelError.h"

// Runs f and returns the message of the TException it raises, or "(nothing thrown)" when it
// raises none (an error of another type goes on to fail the test).
template <class TException = TQuorvelError, class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const TException& e) {
    return e.what();
  }
  return "(nothing thrown)";
}
