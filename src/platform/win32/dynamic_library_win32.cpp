// Win32 body of the dynamic-library seam: LoadLibraryA by absolute path only.
#include <windows.h>

#include <cctype>

#include "platform/dynamic_library.h"

namespace pelorin::platform {
namespace {

// Accepts "C:\a.dll", "C:/a.dll" and "\\server\a.dll". "C:a.dll" and "\a.dll" fail, since both
// still depend on the current directory or drive.
bool IsAbsoluteWindowsPath(const std::string& path) {
  const bool driveRooted = path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                           (path[2] == '\\' || path[2] == '/');
  const bool uncPath = path.size() > 2 && path[0] == '\\' && path[1] == '\\';
  return driveRooted || uncPath;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

DynamicLibrary::~DynamicLibrary() { Unload(); }

bool DynamicLibrary::Load(const std::string& absolutePath) {
  // Releasing first means that a failed load leaves the object empty, and that symbols taken from
  // the earlier library must no longer be used.
  Unload();
  if (!IsAbsoluteWindowsPath(absolutePath)) return false;
  // The altered search order resolves the library's own imports beside it, not in the current directory.
  handle_ = LoadLibraryExA(absolutePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return handle_ != nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void DynamicLibrary::Unload() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
  // Clearing the handle lets the destructor follow an explicit Unload without freeing the library
  // twice.
  handle_ = nullptr;
}

void KeepLibraryLoadedUntilExit(const void* addressInLibrary) {
  HMODULE module = nullptr;
  // The first flag makes the call read its argument as an address inside the module instead of a
  // name; the pin keeps that module loaded until the process ends, however often it is freed.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     static_cast<LPCSTR>(addressInLibrary), &module);
}

std::string SystemLibraryDirectory() {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  // With too small a buffer the call returns the size it needs, so a length of MAX_PATH or more
  // means there is no usable text.
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

std::string HostProgramDirectory() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // The null module stands for the program's own executable; a truncated path returns the full
  // buffer size and is rejected, not cut short.
  return length == 0 || length >= MAX_PATH ? std::string() : DirectoryOf(std::string(path, length));
}

}  // namespace pelorin::platform
