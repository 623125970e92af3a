// A windowing system header in a core room.
#include <gtk/gtk.h>
