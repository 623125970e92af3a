// What a fuzz target does when a property breaks: says which one and stops, so libFuzzer keeps
// the input.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Check(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
  }
}
