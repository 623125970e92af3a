// Fonts of the window descriptions: the named face where the system has it, else the GUI
// font, at the given pixel height (designed at 96 pixels per inch) either way.
#pragma once

#include <wx/font.h>

wxFont MakeWindowFont(const wxString& face, int pixelHeight, wxFontStyle style = wxFONTSTYLE_NORMAL,
                      bool underlined = false);
