// The layout the emulated library starts with, so that a host program can run its ASPI path
// natively without a setup call: the virtual drives of PELORIN_DRIVES on one adapter.
#pragma once

#include "aspi_emulation/aspi_emulation_setup.h"

namespace pelorin::aspi_emulation {

// Each virtual letter of the library's drive table, in table order, at target 0, 1, 2 ...
// (LUN 1 from the seventeenth on), carrying its own letter's drive number. Letters that name
// real devices are left to the pass-through transport.
Setup SetupFromDriveTable();

}  // namespace pelorin::aspi_emulation
