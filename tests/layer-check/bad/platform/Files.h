// An upward include.
#pragma once
#include "app/Window.h"
