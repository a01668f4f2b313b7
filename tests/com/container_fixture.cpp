/*
 * Sets up one control per test, drives it by member name and takes it down in an order that suits
 * its references. SetUp creates the control and keeps two interfaces to it: IOleObject for siting
 * and IDispatch for the calls. The typed helpers all go through Call, which fails the test when
 * the member does. A site, an event connection and a container window are added only by tests that
 * ask for them.
 */
#include "container_fixture.h"

#include <cstdlib>

#include "com/bstr.h"

namespace pelorin::testing {

void ContainerFixture::SetUp() {
  // The control's module reads the drive table from the process's environment.
  _putenv("PELORIN_DRIVES=V=virtual:sample");
  // Checked first, because Create calls an export through this handle.
  ASSERT_NE(module_.Handle(), nullptr);
  ASSERT_EQ(module_.Create(IID_IOleObject, control_.ReceiveVoid()), S_OK);
  ASSERT_EQ(control_->QueryInterface(IID_IDispatch, dispatch_.ReceiveVoid()), S_OK);
}

// The control gives up its site while the site still exists, then the fixture's references go, and
// the window last. The module is unloaded later, when the members are destroyed.
void ContainerFixture::TearDown() {
  if (control_) control_->SetClientSite(nullptr);
  dispatch_ = {};
  control_ = {};
  if (window_ != nullptr) DestroyWindow(window_);
}

// Both flags are passed, so the same helper calls methods and reads properties. The caller has to
// clear a result that holds a string or an object.
VARIANT ContainerFixture::Call(const wchar_t* name, std::initializer_list<VARIANT> args) {
  VARIANT result;
  EXPECT_EQ(CallByName(*dispatch_.Get(), name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result), S_OK)
      << com::NarrowFromWide(name, wcslen(name));
  return result;
}

// A result of another type fails the test and counts as false.
bool ContainerFixture::CallBool(const wchar_t* name, std::initializer_list<VARIANT> args) {
  VARIANT result = Call(name, args);
  EXPECT_EQ(V_VT(&result), VT_BOOL);
  return V_VT(&result) == VT_BOOL && V_BOOL(&result) != VARIANT_FALSE;
}

// The result is converted in place, so a member that returns a 16-bit integer can be read here
// too.
long ContainerFixture::CallLong(const wchar_t* name, std::initializer_list<VARIANT> args) {
  VARIANT result = Call(name, args);
  VariantChangeType(&result, &result, 0, VT_I4);
  return V_I4(&result);
}

// The BSTR is copied and then freed here; the placeholder shows up in a failed comparison when the
// result is of another type.
std::string ContainerFixture::CallText(const wchar_t* name, std::initializer_list<VARIANT> args) {
  VARIANT result = Call(name, args);
  std::string text = V_VT(&result) == VT_BSTR ? com::NarrowFromBstr(V_BSTR(&result)) : "(not text)";
  VariantClear(&result);
  return text;
}

// Takes over the value and clears it after the call, so a caller can pass Text(...) directly and
// must not clear it again.
void ContainerFixture::Put(const wchar_t* name, VARIANT value) {
  EXPECT_EQ(CallByName(*dispatch_.Get(), name, DISPATCH_PROPERTYPUT, {value}), S_OK)
      << com::NarrowFromWide(name, wcslen(name));
  VariantClear(&value);
}

void ContainerFixture::Site(UserMode mode, HWND window, RECT position) {
  // The control lets go of the old site when it takes the new one, so the old one goes after.
  auto site = std::make_unique<ContainerSite>(mode, window, position);
  ASSERT_EQ(control_->SetClientSite(site.get()), S_OK);
  // Destroys the previous site. Reference counts never delete a ContainerSite, so site_ alone
  // decides how long it lives.
  site_ = std::move(site);
}

// Asks the control for its default event interface instead of naming its IID, then connects
// events_ to that connection point. The returned cookie is what Unadvise needs to end the
// connection.
DWORD ContainerFixture::Connect() {
  com::ComPtr<IConnectionPointContainer> container;
  com::ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  EXPECT_EQ(control_->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid()), S_OK);
  IID events{};
  com::ComPtr<IProvideClassInfo2> classInfo;
  EXPECT_EQ(control_->QueryInterface(IID_IProvideClassInfo2, classInfo.ReceiveVoid()), S_OK);
  EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
  EXPECT_EQ(container->FindConnectionPoint(events, point.Receive()), S_OK);
  EXPECT_EQ(point->Advise(&events_, &cookie), S_OK);
  return cookie;
}

HWND ContainerFixture::ContainerWindow() {
  // STATIC is a class Windows provides, so none has to be registered; WS_CLIPCHILDREN keeps the
  // window from painting over a control inside it.
  window_ = CreateWindowExA(0, "STATIC", "container", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 320, 240, nullptr,
                            nullptr, nullptr, nullptr);
  EXPECT_NE(window_, nullptr) << "no window: a Wine prefix without a display needs the null graphics driver "
                                 "(HKCU\\Software\\Wine\\Drivers, Graphics=null)";
  ShowWindow(window_, SW_SHOW);
  SetActiveWindow(window_);
  return window_;
}

// Only makes the name, not the file. The process id keeps test programs that run at the same time
// apart, as in pelorin_1234_a.wav.
TempFile::TempFile(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  path_ = std::string(folder) + "pelorin_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

TempFile::~TempFile() { DeleteFileA(path_.c_str()); }

}  // namespace pelorin::testing
