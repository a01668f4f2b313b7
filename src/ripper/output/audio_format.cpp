/*
 * Maps each audio format to its file extension, and gets the folder name by dropping that
 * extension's leading dot.
 */
#include "ripper/output/audio_format.h"

namespace pelorin::ripper {

std::string_view FileExtension(AudioFormat format) {
  switch (format) {
    case AudioFormat::Wav: return ".wav";
    case AudioFormat::Flac: return ".flac";
    case AudioFormat::Mp3: return ".mp3";
  }
  // Reached only by a value that is none of the enumerators.
  return ".wav";
}

std::string_view FormatFolder(AudioFormat format) { return FileExtension(format).substr(1); }

}  // namespace pelorin::ripper
