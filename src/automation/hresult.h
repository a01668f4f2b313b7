// Result codes of the automation boundary, with the numeric values that COM hosts test for.
// The names avoid the Windows header macros (S_OK, DISP_E_...) so that the COM server can include
// both.
#pragma once

#include <cstdint>

namespace pelorin::automation {

using HResult = std::int32_t;

constexpr HResult MakeHResult(std::uint32_t bits) { return static_cast<HResult>(bits); }
constexpr bool Succeeded(HResult hr) { return hr >= 0; }
constexpr bool Failed(HResult hr) { return hr < 0; }

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;  // S_FALSE: success, but "no"

inline constexpr HResult kFail = MakeHResult(0x80004005u);           // E_FAIL
inline constexpr HResult kPointer = MakeHResult(0x80004003u);        // E_POINTER
inline constexpr HResult kOutOfMemory = MakeHResult(0x8007000Eu);    // E_OUTOFMEMORY

inline constexpr HResult kDispUnknownName = MakeHResult(0x80020006u);      // DISP_E_UNKNOWNNAME
inline constexpr HResult kDispMemberNotFound = MakeHResult(0x80020003u);   // DISP_E_MEMBERNOTFOUND
inline constexpr HResult kDispParamNotFound = MakeHResult(0x80020004u);    // DISP_E_PARAMNOTFOUND
inline constexpr HResult kDispTypeMismatch = MakeHResult(0x80020005u);     // DISP_E_TYPEMISMATCH
inline constexpr HResult kDispException = MakeHResult(0x80020009u);       // DISP_E_EXCEPTION
inline constexpr HResult kDispOverflow = MakeHResult(0x8002000Au);        // DISP_E_OVERFLOW
inline constexpr HResult kDispBadParamCount = MakeHResult(0x8002000Eu);   // DISP_E_BADPARAMCOUNT
inline constexpr HResult kDispParamNotOptional = MakeHResult(0x8002000Fu);// DISP_E_PARAMNOTOPTIONAL

inline constexpr HResult kConnectNoConnection = MakeHResult(0x80040200u);  // CONNECT_E_NOCONNECTION
inline constexpr HResult kClassNotAvailable = MakeHResult(0x80040111u);    // CLASS_E_CLASSNOTAVAILABLE
inline constexpr HResult kInvalidClassString = MakeHResult(0x800401F3u);   // CO_E_CLASSSTRING
inline constexpr HResult kServerNotFound = MakeHResult(0x800401F8u);       // CO_E_DLLNOTFOUND

inline constexpr HResult kSelfRegTypeLib = MakeHResult(0x80040200u);  // SELFREG_E_TYPELIB
inline constexpr HResult kSelfRegClass = MakeHResult(0x80040201u);    // SELFREG_E_CLASS

// A control's own error numbers travel in FACILITY_CONTROL, as scripting hosts expect:
// number 380 becomes 0x800A017C and is shown to a script as run-time error 380.
constexpr HResult ControlError(std::uint16_t number) { return MakeHResult(0x800A0000u | number); }
inline constexpr HResult kCtlInvalidPropertyValue = ControlError(380);  // CTL_E_INVALIDPROPERTYVALUE

}  // namespace pelorin::automation
