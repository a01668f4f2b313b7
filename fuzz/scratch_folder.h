// The one folder a fuzz target may write to: made once per process under the temporary folder,
// removed at exit. Nothing a target does may reach a file outside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace pelorin::fuzzing {

const std::filesystem::path& ScratchFolder();
// Replaces the file of that name in the folder; its path.
std::string WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes);
// Removes everything in the folder, the folder itself staying.
void EmptyScratchFolder();

}  // namespace pelorin::fuzzing
