// An upward include through the parent folder.
#include "../ui/Box.h"
