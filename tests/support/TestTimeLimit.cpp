// The time limit of each test of the program it is linked into.
#include "TestTimeLimit.h"

namespace {

const bool Installed = [] {
  InstallTestTimeLimit(std::chrono::seconds(120));
  return true;
}();

}  // namespace
