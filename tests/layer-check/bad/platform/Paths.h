// An upward include in brackets.
#pragma once
#include <app/Window.h>
