// The other half.
#include "text/B.h"

#include "text/A.h"
