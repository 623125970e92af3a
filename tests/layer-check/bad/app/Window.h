// The top room.
#pragma once
