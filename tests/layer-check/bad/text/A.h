// Half of a circle.
#pragma once
#include "text/B.h"
