// The user's language for the toolkit's texts.
#include "ui/Translations.h"

#include <wx/translation.h>
#include <wx/uilocale.h>

#include <clocale>

void UseSystemLanguage() {
  // The toolkit leaves the C library's locale at "C" unless asked: GTK then shows English.
  if (!wxUILocale::UseDefault()) return;
  // Numbers are read and written the same way in every language: only the texts follow it.
  std::setlocale(LC_NUMERIC, "C");
  auto* translations = new wxTranslations;
  wxTranslations::Set(translations);
  translations->AddStdCatalog();
}
