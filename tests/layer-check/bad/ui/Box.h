// A room above the core.
#pragma once
