// The yes/no question box shared by the main window's commands.
#pragma once

#include <string>

inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

// Asks text under caption with the buttons Yes and No only, Yes the default, no icon.
// Returns 6 for Yes, 7 for No, 0 when the box could not be shown. Texts are UTF-8.
int AskYesNo(const std::string& text, const std::string& caption);
