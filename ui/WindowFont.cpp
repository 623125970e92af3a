// Fonts of the window descriptions.
#include "ui/WindowFont.h"

#include <wx/fontenum.h>
#include <wx/settings.h>

#if defined(__WXGTK__)
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Whether a font family of that name is installed. On GTK one fontconfig query answers it: the
// toolkit's own check lists every family on the system, which costs milliseconds at start-up.
bool FaceInstalled(const wxString& face) {
#if defined(__WXGTK__)
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return wxFontEnumerator::IsValidFacename(face);
  const wxScopedCharBuffer name = face.utf8_str();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.data()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
#else
  return wxFontEnumerator::IsValidFacename(face);
#endif
}

}  // namespace

wxFont MakeWindowFont(const wxString& face, int pixelHeight, wxFontStyle style, bool underlined) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (FaceInstalled(face)) font.SetFaceName(face);
  // Sizes are given in pixels of a 96 pixels-per-inch design that is not rescaled.
  font.SetFractionalPointSize(pixelHeight * 72.0 / 96.0);
  font.SetStyle(style);
  font.SetUnderlined(underlined);
  return font;
}
