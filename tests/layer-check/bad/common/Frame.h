// A toolkit header below the GUI rooms.
#pragma once
#include <wx/frame.h>
