// POSIX body of the dynamic-library seam: dlopen by absolute path only.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "platform/dynamic_library.h"

namespace pelorin::platform {

DynamicLibrary::~DynamicLibrary() { Unload(); }

bool DynamicLibrary::Load(const std::string& absolutePath) {
  Unload();
  if (absolutePath.empty() || absolutePath.front() != '/') return false;
  handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
  return handle_ == nullptr ? nullptr : ::dlsym(handle_, name);
}

void DynamicLibrary::Unload() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
}

void KeepLibraryLoadedUntilExit(const void* addressInLibrary) {
  Dl_info info{};
  if (::dladdr(addressInLibrary, &info) == 0 || info.dli_fname == nullptr) return;
  // The handle is never closed: marking the library as never to be deleted is the point.
  (void)::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

std::string SystemLibraryDirectory() { return "/usr/lib"; }

std::string HostProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string program(path, static_cast<std::size_t>(length));
  const auto slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace pelorin::platform
