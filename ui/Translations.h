// The toolkit's own texts in the user's language.
#pragma once

// Takes the user's language from the environment (LANG and its kin) for everything the program
// does not write itself: the C library's locale, through which GTK's dialogs and buttons find
// their installed translations, and the toolkit's catalog (stock buttons such as 是/否/确定, the
// file dialogs' texts). The program's own texts are Chinese whatever the language. Without the
// locale or the catalogs on the system, the texts stay as they are.
void UseSystemLanguage();
