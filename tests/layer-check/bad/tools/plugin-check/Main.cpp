// The checker program reaching into a GUI room.
#include "ui/Box.h"
