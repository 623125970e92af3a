// The encoding Save writes a page in: the page's own, or the one its declaration names when the
// user chooses to convert the page to it.
#pragma once

#include <optional>

#include "text/PageEncoding.h"

class TInteraction;
class TSourceEditor;

// The page's encoding, unless its declaration names another: then the user is asked whether to
// save in the declared one (Yes) or keep the page's (No). Nothing when the question is dismissed:
// Save is abandoned.
std::optional<TPageEncoding> ChooseSaveEncoding(TInteraction& interaction, const TSourceEditor& editor);
