// Fonts of the window descriptions.
#include "app/WindowFont.h"

#include <wx/fontenum.h>
#include <wx/settings.h>

wxFont MakeWindowFont(const wxString& face, int pixelHeight, wxFontStyle style, bool underlined) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (wxFontEnumerator::IsValidFacename(face)) font.SetFaceName(face);
  font.SetPixelSize(wxSize(0, pixelHeight));
  font.SetStyle(style);
  font.SetUnderlined(underlined);
  return font;
}
