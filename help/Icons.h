// The program's icons, built into the executable: the application icon and the About icon.
#pragma once

#include <wx/iconbndl.h>

// The main window's icon: 16 x 16 and 32 x 32.
wxIconBundle AppIconBundle();
// The About box's icon: 16, 32, 48, 64, 72 and 128 pixels square, with an alpha channel.
wxIconBundle AboutIconBundle();
