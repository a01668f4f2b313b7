// The window messages by which a run reports to the control's window, and the receiving
// side's handling of the entry copies that travel with two of them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/extraction_queue_entry.h"

namespace pelorin {

inline constexpr std::uint32_t kWmUser = 0x0400;
inline constexpr std::uint32_t WM_EXTRACTION_START = kWmUser + 75;       // 1099: wParam 0, lParam 0
inline constexpr std::uint32_t WM_EXTRACTION_END = kWmUser + 76;         // 1100: wParam 0, lParam 0
inline constexpr std::uint32_t WM_EXTRACTION_STATUS = kWmUser + 77;      // 1101: status code, frame
inline constexpr std::uint32_t WM_EXTRACTING_FILE_START = kWmUser + 78;  // 1102: 0, entry copy or 0
inline constexpr std::uint32_t WM_EXTRACTING_FILE_END = kWmUser + 79;    // 1103: 0, entry copy or 0

// True for the two messages whose lParam owns a heap ExtractionQueueEntry.
bool CarriesEntryCopy(std::uint32_t message);

// The receiver takes ownership of the copy that a file message carries; null for lParam 0.
std::unique_ptr<ExtractionQueueEntry> TakeEntryCopy(std::intptr_t lParam);

// For the window's discard handler: frees what a posted message that was never delivered
// still owns.
void DiscardExtractionMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace pelorin
