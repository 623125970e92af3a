// The one exception type for the editor's own errors: it carries the text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

// Message texts are UTF-8; the error report shows them as they stand.
class TQuorvelError : public std::runtime_error {
public:
  explicit TQuorvelError(const std::string& message) : std::runtime_error(message) {}
};
