// The icons from the PNG bytes that resources/icons/make_icons.sh renders and embeds.
#include "help/Icons.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstddef>
#include <span>

#include "resources/icons/IconData.inc"

namespace {

// Copies the decoded picture into an icon that owns its own pixels, so neither the stream nor the
// image has to outlive the call.
wxIcon IconFromPng(std::span<const unsigned char> png) {
  // wxImage starts with only its BMP handler. The check adds the PNG one once, however many icons
  // are built, and wxImage owns it from then on.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(png.data(), png.size());
  const wxImage image(stream, wxBITMAP_TYPE_PNG);
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  return icon;
}

wxIconBundle BundleOf(std::initializer_list<std::span<const unsigned char>> images) {
  wxIconBundle bundle;
  for (const auto& png : images) bundle.AddIcon(IconFromPng(png));
  return bundle;
}

}  // namespace

wxIconBundle AppIconBundle() { return BundleOf({AppIcon16, AppIcon32}); }

wxIconBundle AboutIconBundle() {
  return BundleOf({AboutIcon16, AboutIcon32, AboutIcon48, AboutIcon64, AboutIcon72, AboutIcon128});
}
