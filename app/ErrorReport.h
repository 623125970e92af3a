// The application's error report: what the user sees when a command fails.
#pragma once

#include <string>

class TInteraction;

// Shows message in a box with an error icon and an OK button, captioned with the
// application's title, a full stop appended where the message's last character calls for it.
void ReportError(TInteraction& interaction, const std::string& message);
