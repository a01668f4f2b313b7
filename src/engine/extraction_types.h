// The engine's enumerations, which reach the host through the type library unchanged: their one
// definition is the control's published header.
#pragma once

#include "cd/frame_sizes.h"
#include "pelorin/constants.h"
