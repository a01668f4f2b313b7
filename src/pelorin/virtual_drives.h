// SPDX-License-Identifier: MIT
// Virtual drives for a host: once installed, PELORIN_DRIVES may name a drive letter
// V=virtual:SPEC, where SPEC is "sample" (the built-in sample disc), a CUE sheet (*.cue) or a
// description file (*.json), and the control lists and reads it as it does a real drive. A host
// for real drives leaves it out.
#pragma once

namespace pelorin::emulator {

// Call before PelorinHost::Create: the control finds its drives when it is created.
void InstallVirtualDrives();

}  // namespace pelorin::emulator
