// A container of our own around one control: the module loaded, the control made through its
// class factory, and the container's site, event sink and encoder, which outlive the control.
#pragma once

#include <gtest/gtest.h>
#include <ocidl.h>

#include <memory>
#include <string>

#include "com_test_support.h"
#include "container_site.h"
#include "event_sink.h"
#include "test_encoder.h"

namespace pelorin::testing {

class ContainerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Member calls by name; a failed call fails the test.
  VARIANT Call(const wchar_t* name, std::initializer_list<VARIANT> args = {});
  bool CallBool(const wchar_t* name, std::initializer_list<VARIANT> args = {});
  long CallLong(const wchar_t* name, std::initializer_list<VARIANT> args = {});
  std::string CallText(const wchar_t* name, std::initializer_list<VARIANT> args = {});
  void Put(const wchar_t* name, VARIANT value);

  void Site(UserMode mode, HWND window = nullptr, RECT position = {});
  DWORD Connect();
  // A top-level window of the container's, shown and active, destroyed with the fixture.
  HWND ContainerWindow();

  // Apartment and module first, so that they go last.
  Apartment apartment_;
  PelorinModule module_;
  EventSink events_;
  TestEncoder encoder_;
  std::unique_ptr<ContainerSite> site_;
  HWND window_ = nullptr;
  com::ComPtr<IOleObject> control_;
  com::ComPtr<IDispatch> dispatch_;
};

// A file in the system's temporary folder, removed when the test ends.
class TempFile {
 public:
  explicit TempFile(const std::string& name);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }
  std::wstring WidePath() const { return std::wstring(path_.begin(), path_.end()); }

 private:
  std::string path_;
};

}  // namespace pelorin::testing
