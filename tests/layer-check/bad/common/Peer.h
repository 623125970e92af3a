// A room that includes its peer.
#pragma once
#include "undo/Stack.h"
