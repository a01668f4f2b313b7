// SPDX-License-Identifier: MIT
// The interface that a host's encoder implements, as the sink calls it: five methods, in
// this order, each giving an HRESULT. A host implements it and hands it to the control's
// SetEncoder; the control and the COM layer build on this header.
#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

using HResult = std::int32_t;
using VariantBool = std::int16_t;

inline constexpr VariantBool kVariantTrue = -1;
inline constexpr VariantBool kVariantFalse = 0;
inline constexpr HResult kSOk = 0;

inline constexpr bool Succeeded(HResult result) { return result >= 0; }

// Natively a plain abstract class whose table holds exactly these five operations. The COM
// build puts them after the seven of the automation base interface, takes the file name as a
// BSTR and the audio address as an I4. Here the address is a pointer-sized integer, because a
// 64-bit address does not fit 32 bits. The encoder belongs to the host, which destroys it; the
// destructor is protected so that nothing deletes an encoder through this interface.
class IAudioEncoderX {
 public:
  virtual HResult Initialize(VariantBool* pVal) = 0;
  virtual HResult CreateFile(const std::string& FileName, VariantBool* pVal) = 0;
  // lpAudioData addresses DataLength bytes of whole CD frames in the caller's process, valid
  // only during the call.
  virtual HResult ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) = 0;
  virtual HResult CloseFile() = 0;
  virtual HResult ShutDown() = 0;

 protected:
  IAudioEncoderX() = default;
  IAudioEncoderX(const IAudioEncoderX&) = default;
  IAudioEncoderX& operator=(const IAudioEncoderX&) = default;
  ~IAudioEncoderX() = default;
};

}  // namespace pelorin
