// A shared library loaded at run time by full path.
// Bodies: posix/dynamic_library_posix.cpp (dlopen), win32/dynamic_library_win32.cpp (LoadLibraryA).
#pragma once

#include <string>

namespace pelorin::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Refuses a path that is not absolute: a bare name would let the loader's search order
  // pick up a library planted in the current directory or on the search path.
  bool Load(const std::string& absolutePath);
  void* Symbol(const char* name) const;
  bool IsLoaded() const { return handle_ != nullptr; }
  void Unload();

 private:
  void* handle_ = nullptr;
};

// Keeps the library that holds the given address (any of its code or data) loaded until the
// process ends, whatever unloads follow. For a library that keeps a thread of its own: Windows
// runs a library's teardown under the loader's lock, where no thread can finish exiting, so such
// a library lets its thread live on instead of stopping it while it is being unloaded.
void KeepLibraryLoadedUntilExit(const void* addressInLibrary);

// Where the system keeps its own libraries (the system directory on Windows).
std::string SystemLibraryDirectory();
// The folder of the running program.
std::string HostProgramDirectory();

}  // namespace pelorin::platform
