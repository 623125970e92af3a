// A peer of common/.
#pragma once
