// Fonts of the window descriptions.
#include "app/WindowFont.h"

#include <wx/fontenum.h>
#include <wx/settings.h>

wxFont MakeWindowFont(const wxString& face, int pixelHeight, wxFontStyle style, bool underlined) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (wxFontEnumerator::IsValidFacename(face)) font.SetFaceName(face);
  // Sizes are given in pixels of a 96 pixels-per-inch design that is not rescaled.
  font.SetFractionalPointSize(pixelHeight * 72.0 / 96.0);
  font.SetStyle(style);
  font.SetUnderlined(underlined);
  return font;
}
