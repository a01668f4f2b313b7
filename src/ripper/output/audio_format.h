// The kinds of file a rip writes, and the extension each is known by.
#pragma once

#include <string_view>

namespace pelorin::ripper {

enum class AudioFormat { Wav, Flac, Mp3 };

// ".wav", ".flac", ".mp3".
std::string_view FileExtension(AudioFormat format);
// "wav", "flac", "mp3": what the format is asked for by, and the folder its files go into when a
// rip writes several formats.
std::string_view FormatFolder(AudioFormat format);

}  // namespace pelorin::ripper
