// The control embedded in a container of our own, under Wine: sited in run mode it extracts on a
// virtual drive and fires its events on the container's thread; it feeds the container's
// encoder; it saves and loads through both persistence interfaces; it keeps its size, reports
// its status, activates in place in the container's window, and draws its icon.
#include <gtest/gtest.h>
#include <olectl.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "com/bstr.h"
#include "com/com_guid.h"
#include "container_fixture.h"
#include "control/pelorin_ids.h"
#include "memory_property_bag.h"

namespace pelorin::testing {
namespace {

// One second of CD audio is 75 frames, so a frame holds 44100 samples x 4 bytes / 75 = 2352 bytes.
constexpr long kFrameBytes = 2352;

// A file that cannot be opened gives an empty vector, so the callers' size checks fail instead of
// the read. Binary mode keeps the bytes untranslated.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Container : public ContainerFixture {
 protected:
  // Queues one range of the sample disc and runs a threaded extraction to its end, pumping.
  void ExtractThreaded(const TempFile& file, long start, long end, long queueId) {
    // A failed ASSERT here returns from this helper and marks the test as failed, but the calling
    // test carries on with its next line.
    ASSERT_TRUE(CallBool(L"OpenDrive", {I2(0)}));
    ASSERT_TRUE(CallBool(L"AddRangeToExtractionQueue", {I4(start), I4(end), Text(file.WidePath().c_str()), I4(queueId)}));
    // events_ collects across all runs of a test, so the count is taken before the start and the
    // wait is for one more than that.
    const int endsBefore = events_.ends;
    ASSERT_TRUE(CallBool(L"ExtractAudio"));
    // In this mode ExtractAudio returns once the run is started; the end is known from the next
    // ExtractionEnd event.
    PumpUntil([&] { return events_.ends > endsBefore; });
  }
};

TEST_F(Container, ThreadedExtractionFiresTheFiveEventsInOrderOnTheContainersThread) {
  Site(UserMode::Run);
  const DWORD cookie = Connect();
  TempFile wav("threaded.wav");
  // Frames 0 to 100 under queue id 7; the same three numbers must come back in the event lines
  // below.
  ExtractThreaded(wav, 0, 100, 7);

  std::vector<std::string> withoutStatus;
  // Status lines are filtered out before the exact comparison, which is then about the other four
  // events. rfind with position 0 is a "starts with" test.
  std::ranges::copy_if(events_.lines, std::back_inserter(withoutStatus),
                       [](const std::string& line) { return line.rfind("ExtractionStatus", 0) != 0; });
  EXPECT_EQ(withoutStatus, (std::vector<std::string>{"ExtractionStart", "ExtractingFileStart " + wav.Path() + " 0 100 7",
                                                     "ExtractingFileEnd", "ExtractionEnd"}));
  // The line before the file's end is read next, so the ASSERT rules out an empty list or a match
  // at the very front. If nothing matched, fileEnd is end() and the line before it still exists.
  const auto fileEnd = std::ranges::find(events_.lines, "ExtractingFileEnd");
  ASSERT_NE(fileEnd, events_.lines.begin());
  EXPECT_EQ(*(fileEnd - 1), "ExtractionStatus 7 100") << "ReadingData at the range's end";
  for (const DWORD thread : events_.threads) EXPECT_EQ(thread, GetCurrentThreadId());
  // The end of a range is exclusive: 0 to 100 is 100 frames, so the file is 44 header bytes + 100
  // x 2352 = 235244 bytes.
  EXPECT_EQ(FileBytes(wav.Path()).size(), 44u + 100u * kFrameBytes);

  com::ComPtr<IConnectionPointContainer> container;
  com::ComPtr<IConnectionPoint> point;
  control_->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid());
  container->FindConnectionPoint(com::ToGuid(kDiidDPelorinEvents), point.Receive());
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  // A cookie is good for one Unadvise; the second call with it must find no connection.
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(events_.References(), 0u) << "the control let go of the sink";
}

// A container that does not answer the user mode question is treated like one in run mode.
TEST_F(Container, TheAmbientUserModeDecidesWhetherSitingGivesTheControlItsWindow) {
  struct Case {
    UserMode mode;
    bool extracts;
  };
  // Design mode first: a window once made stays until the control goes or is activated in place.
  for (const Case c : {Case{UserMode::Design, false}, Case{UserMode::Run, true}, Case{UserMode::NoAnswer, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The same control is sited again for each case, which is why the order of the cases matters.
    Site(c.mode);
    Connect();
    TempFile wav("sited.wav");
    ASSERT_TRUE(CallBool(L"OpenDrive", {I2(0)}));
    ASSERT_TRUE(CallBool(L"AddRangeToExtractionQueue", {I4(0), I4(10), Text(wav.WidePath().c_str()), I4(1)}));
    const int endsBefore = events_.ends;
    // Opening the drive and queueing the range succeed in all three modes; ExtractAudio alone
    // depends on the window.
    EXPECT_EQ(CallBool(L"ExtractAudio"), c.extracts) << "a run needs the control's window";
    // Without a started run no ExtractionEnd would come, so the design mode case must not wait for
    // one.
    if (c.extracts) PumpUntil([&] { return events_.ends > endsBefore; });
    // Takes this case's range out of the queue, so that the next case does not extract it again.
    Call(L"ClearExtractionQueue");
  }
}

// The disc range is first written to a WAV file by a threaded run, then sent to the encoder; both
// must yield the same audio.
TEST_F(Container, SynchronousExtractionFeedsTheContainersEncoderTheAudioOfTheDisc) {
  Site(UserMode::Run);
  Connect();
  TempFile wav("reference.wav");
  ExtractThreaded(wav, 150, 250, 1);
  // Frames 150 to 250 are queued again below for the encoder, and the first entry must not run a
  // second time.
  Call(L"ClearExtractionQueue");
  const std::vector<std::uint8_t> reference = FileBytes(wav.Path());
  ASSERT_EQ(reference.size(), 44u + 100u * kFrameBytes);

  // With this property set and an encoder supplied, the audio goes to the encoder and ExtractAudio
  // runs to its end before returning, hence no pumping below.
  Put(L"UseExternalEncoder", Bool(true));
  ASSERT_TRUE(CallBool(L"SetEncoder", {Object(&encoder_)}));
  EXPECT_EQ(encoder_.References(), 1u) << "the control holds exactly one reference";
  ASSERT_TRUE(CallBool(L"AddRangeToExtractionQueue", {I4(150), I4(250), Text(L"encoded"), I4(2)}));
  const int endsBefore = events_.ends;
  // The encoder copies this flag at each CreateFile. As it is true just for the length of the
  // call, a recorded true proves that the file was opened before ExtractAudio returned.
  encoder_.extracting = true;
  EXPECT_TRUE(CallBool(L"ExtractAudio"));
  encoder_.extracting = false;
  EXPECT_EQ(events_.ends, endsBefore + 1) << "a synchronous run has ended, events and all, when ExtractAudio returns";
  EXPECT_EQ(encoder_.files, std::vector<std::string>{"encoded"});
  EXPECT_EQ(encoder_.insideExtraction, std::vector<bool>{true});
  EXPECT_EQ(encoder_.closes, 1);
  // The reference is compared from byte 44, past its WAV header. The encoder therefore has to hold
  // exactly 100 x 2352 = 235200 bytes, and the message prints how many it got.
  EXPECT_TRUE(std::equal(encoder_.audio.begin(), encoder_.audio.end(), reference.begin() + 44, reference.end()) &&
              encoder_.audio.size() + 44 == reference.size())
      << "the encoder got " << encoder_.audio.size() << " bytes";

  // The site goes first, then the fixture's two pointers to the control. The encoder's count can
  // reach zero only after the control itself is destroyed, so the order of these lines and the
  // checks matters.
  control_->SetClientSite(nullptr);
  dispatch_ = {};
  control_ = {};
  EXPECT_EQ(encoder_.References(), 0u) << "destroying the control releases the encoder";
  EXPECT_EQ(module_.CanUnloadNow(), S_OK);
}

// The event sink serves as the wrong object, because its QueryInterface answers just IUnknown and
// IDispatch. Its count must be back at zero afterwards: a refusal may not keep a reference.
TEST_F(Container, AnObjectWithoutTheEncoderInterfaceIsRefused) {
  EXPECT_FALSE(CallBool(L"SetEncoder", {Object(&events_)}));
  EXPECT_EQ(events_.References(), 0u);
  VARIANT nothing;
  // The right variant type with no object in it is refused too.
  V_VT(&nothing) = VT_DISPATCH;
  V_DISPATCH(&nothing) = nullptr;
  EXPECT_FALSE(CallBool(L"SetEncoder", {nothing}));
}

// One of the container's two stores, written by one control and read by another.
struct Store {
  // Names the store in the trace of a failing check.
  const char* name;
  // clearDirty asks the control to count itself as saved once the write is done.
  std::function<HRESULT(IUnknown&, BOOL clearDirty)> save;
  std::function<HRESULT(IUnknown&)> load;
};

// The functions capture the stream and the bag by reference, so both must outlive the returned
// vector.
std::vector<Store> Stores(com::ComPtr<IStream>& stream, MemoryPropertyBag& bag) {
  return {
      {"stream",
       [&](IUnknown& control, BOOL clearDirty) {
         com::ComPtr<IPersistStreamInit> persist;
         control.QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid());
         return persist->Save(stream.Get(), clearDirty);
       },
       [&](IUnknown& control) {
         com::ComPtr<IPersistStreamInit> persist;
         control.QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid());
         const LARGE_INTEGER start{};
         // Saving leaves the stream's position behind the data just written; loading has to begin
         // at its start.
         stream->Seek(start, STREAM_SEEK_SET, nullptr);
         return persist->Load(stream.Get());
       }},
      {"property bag",
       [&](IUnknown& control, BOOL clearDirty) {
         com::ComPtr<IPersistPropertyBag> persist;
         control.QueryInterface(IID_IPersistPropertyBag, persist.ReceiveVoid());
         // The last TRUE asks for all properties to be written, whether or not they changed.
         return persist->Save(&bag, clearDirty, TRUE);
       },
       [&](IUnknown& control) {
         com::ComPtr<IPersistPropertyBag> persist;
         control.QueryInterface(IID_IPersistPropertyBag, persist.ReceiveVoid());
         return persist->Load(&bag, nullptr);
       }},
  };
}

// Each pass sets five properties on one control, saves it, loads a second control from the store
// and reads the five back.
TEST_F(Container, PropertiesSurviveASaveAndALoadThroughEitherStore) {
  com::ComPtr<IStream> stream;
  // TRUE makes the stream free its memory with its last release.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
  MemoryPropertyBag bag;
  for (const Store& store : Stores(stream, bag)) {
    SCOPED_TRACE(store.name);
    com::ComPtr<IPersistStreamInit> dirty;
    control_->QueryInterface(IID_IPersistStreamInit, dirty.ReceiveVoid());
    // Both passes use the same control, so InitNew puts it back to a clean, unmodified state
    // before the values are set again.
    ASSERT_EQ(dirty->InitNew(), S_OK);
    EXPECT_EQ(dirty->IsDirty(), S_FALSE);
    Put(L"UseExternalEncoder", Bool(true));
    Put(L"JitterMode", I4(1));
    Put(L"JitterOverLap", I2(30));
    Put(L"Blocks", I2(5));
    Put(L"ReadRetries", I2(0));
    // S_OK means modified and S_FALSE unmodified. Both are success codes, so the checks compare
    // the exact value rather than use SUCCEEDED.
    EXPECT_EQ(dirty->IsDirty(), S_OK);
    ASSERT_EQ(store.save(*control_.Get(), TRUE), S_OK);
    EXPECT_EQ(dirty->IsDirty(), S_FALSE) << "saved with the flag cleared";

    com::ComPtr<IUnknown> reloaded;
    // A new control has seen none of the Put calls above, so the values it reports must come from
    // the store.
    ASSERT_EQ(module_.Create(IID_IUnknown, reloaded.ReceiveVoid()), S_OK);
    ASSERT_EQ(store.load(*reloaded.Get()), S_OK);
    com::ComPtr<IDispatch> values;
    reloaded->QueryInterface(IID_IDispatch, values.ReceiveVoid());
    // The true boolean is expected as -1, since VARIANT_TRUE converted to a long is -1 and not 1.
    const std::pair<const wchar_t*, long> expected[] = {
        {L"UseExternalEncoder", -1}, {L"JitterMode", 1}, {L"JitterOverLap", 30}, {L"Blocks", 5}, {L"ReadRetries", 0}};
    for (const auto& [name, value] : expected) {
      VARIANT result;
      ASSERT_EQ(CallByName(*values.Get(), name, DISPATCH_PROPERTYGET, {}, &result), S_OK);
      // Brings boolean, short and long properties to one type, so that a single comparison serves
      // them all.
      VariantChangeType(&result, &result, 0, VT_I4);
      EXPECT_EQ(V_I4(&result), value) << com::NarrowFromWide(name, wcslen(name));
    }
  }
  // The bag lists names in the order they were first written, so this checks the order of saving
  // as well as the set of names.
  EXPECT_EQ(bag.Names(), (std::vector<std::wstring>{L"_Version", L"_ExtentX", L"_ExtentY", L"_StockProps",
                                                    L"UseExternalEncoder", L"JitterMode", L"JitterOverLap", L"Blocks",
                                                    L"ReadRetries"}));
  // 65540 is 1 x 65536 + 4: major version 1 in the high word and minor version 4 in the low word.
  EXPECT_EQ(bag.TextOf(L"_Version"), L"65540");
}

TEST_F(Container, APropertyBagOfTextLoadsItsValuesAndDefaultsTheRest) {
  MemoryPropertyBag bag;
  VARIANT blocks = Text(L"9");
  bag.Put(L"Blocks", blocks);
  // The bag has made its own copy, so the local text can be freed at once.
  VariantClear(&blocks);
  VARIANT overlap = Text(L"not a number");
  bag.Put(L"JitterOverLap", overlap);
  VariantClear(&overlap);
  com::ComPtr<IPersistPropertyBag> persist;
  control_->QueryInterface(IID_IPersistPropertyBag, persist.ReceiveVoid());
  // Set to 8 beforehand, so that the 3 read after loading shows that Load resets a missing
  // property instead of leaving the old value.
  Put(L"ReadRetries", I2(8));
  ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
  EXPECT_EQ(CallLong(L"Blocks"), 9);
  // Text that cannot be converted to a number loads as 0, and Load as a whole still succeeds.
  EXPECT_EQ(CallLong(L"JitterOverLap"), 0);
  EXPECT_EQ(CallLong(L"ReadRetries"), 3) << "missing from the bag";
}

TEST_F(Container, TheBlocksWriterRaisesItsErrorThroughExcepInfo) {
  EXCEPINFO excep{};
  EXPECT_EQ(CallByName(*dispatch_.Get(), L"Blocks", DISPATCH_PROPERTYPUT, {I2(28)}, nullptr, &excep), DISP_E_EXCEPTION);
  // The code has its top bit set and is negative as a signed SCODE, hence the cast before
  // comparing.
  EXPECT_EQ(static_cast<unsigned long>(excep.scode), 0x800A017Cul);
  EXPECT_EQ(com::NarrowFromBstr(excep.bstrDescription), "Blocks property must be 0 - 27.");
  EXPECT_EQ(com::NarrowFromBstr(excep.bstrSource), kProgId);
  EXPECT_EQ(excep.dwHelpContext, 0u);
  // The strings in EXCEPINFO belong to the caller, who must free them. SysFreeString accepts null,
  // so an unset help file does no harm.
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrHelpFile);
  // The put of 28 reported an error, and the property now reads 27, the top of its range.
  EXPECT_EQ(CallLong(L"Blocks"), 27);
}

TEST_F(Container, ArgumentsOfOtherTypesAreConvertedAsAutomationConvertsThem) {
  VARIANT frames;
  V_VT(&frames) = VT_R8;
  // 4500.4 is rounded to 4500 frames; 4500 / 75 is 60 seconds, written as minute 01, second 00,
  // frame 00.
  V_R8(&frames) = 4500.4;
  EXPECT_EQ(CallText(L"GetMSFString", {frames}), "01:00:00");
  // Text is converted to a number first: 75 frames make one second.
  VARIANT text = Text(L"75");
  EXPECT_EQ(CallText(L"GetMSFString", {text}), "00:01:00");
  VariantClear(&text);
  VARIANT result;
  // 40000 does not fit a 16-bit short, whose largest value is 32767, so the conversion fails
  // before a letter is looked up.
  EXPECT_EQ(CallByName(*dispatch_.Get(), L"GetDriveLetter", DISPATCH_METHOD, {I4(40000)}, &result), DISP_E_OVERFLOW);
  EXPECT_EQ(CallByName(*dispatch_.Get(), L"NoSuchMember", DISPATCH_METHOD, {}, &result), DISP_E_UNKNOWNNAME);
}

TEST_F(Container, TheControlKeepsItsSizeAndReportsItsStatusAndClass) {
  SIZEL size{};
  ASSERT_EQ(control_->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  // Extents are in hundredths of a millimetre: 32 pixels at 96 per inch are 32 x 2540 / 96 =
  // 846.7, rounded to 847.
  EXPECT_EQ(size.cx, 847);
  EXPECT_EQ(size.cy, 847);
  SIZEL proposed{2000, 1000};
  // The control refuses a new size, and the extent read afterwards must be the old one.
  EXPECT_EQ(control_->SetExtent(DVASPECT_CONTENT, &proposed), E_FAIL);
  ASSERT_EQ(control_->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, 847);
  DWORD status = 0;
  ASSERT_EQ(control_->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  // The whole status word is compared, so one flag more or less fails the test.
  EXPECT_EQ(status, 0x20591u);
  EXPECT_EQ(control_->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK) << "no pages to show";

  com::ComPtr<IProvideClassInfo2> classInfo;
  ASSERT_EQ(control_->QueryInterface(IID_IProvideClassInfo2, classInfo.ReceiveVoid()), S_OK);
  com::ComPtr<ITypeInfo> info;
  ASSERT_EQ(classInfo->GetClassInfo(info.Receive()), S_OK);
  TYPEATTR* attr = nullptr;
  // The structure belongs to the type information: it must be handed back with ReleaseTypeAttr and
  // not be read after that.
  info->GetTypeAttr(&attr);
  EXPECT_EQ(attr->guid, com::ToGuid(kClsidPelorin));
  info->ReleaseTypeAttr(attr);
  EXPECT_EQ(module_.CanUnloadNow(), S_FALSE) << "a control is alive";
}

TEST_F(Container, InPlaceActivationPutsTheWindowIntoTheContainersWindow) {
  const HWND container = ContainerWindow();
  ASSERT_NE(container, nullptr);
  // A 32 x 32 pixel square, in client coordinates of the container's window.
  const RECT position{10, 20, 42, 52};
  // Siting in design mode makes no window, so the window found below must come from the
  // activation.
  Site(UserMode::Design, container, position);
  ASSERT_EQ(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, container, &position), S_OK);
  EXPECT_EQ(site_->Activations(), 1);
  com::ComPtr<IOleInPlaceObject> inPlace;
  ASSERT_EQ(control_->QueryInterface(IID_IOleInPlaceObject, inPlace.ReceiveVoid()), S_OK);
  HWND window = nullptr;
  ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
  EXPECT_EQ(GetParent(window), container);
  RECT placed{};
  GetWindowRect(window, &placed);
  // GetWindowRect answers in screen coordinates. The rectangle is mapped into the container's
  // client area as two points, its top-left and bottom-right corners.
  MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, position.left);
  EXPECT_EQ(placed.top, position.top);
  EXPECT_EQ(placed.right, position.right);
  EXPECT_EQ(placed.bottom, position.bottom);

  ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  EXPECT_EQ(site_->Deactivations(), 1);
  // The old handle is kept in window for this check; the control itself must also stop reporting
  // one.
  EXPECT_FALSE(IsWindow(window)) << "in design mode the window lives only while active in place";
  EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
}

// 32 bits a pixel, top row first, filled with a colour the icon does not have.
class Canvas {
 public:
  static constexpr int kSize = 64;
  static constexpr std::uint32_t kUntouched = 0x00FF00FF;

  Canvas() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSize;
    // A negative height makes the rows run from the top down.
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The previous bitmap is kept so that the destructor can select it back; a bitmap still
    // selected into a device context cannot be deleted.
    old_ = SelectObject(dc_, bitmap_);
    std::fill(bits_, bits_ + kSize * kSize, kUntouched);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would free the same bitmap and device context a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return dc_; }
  std::vector<std::uint32_t> Pixels() const {
    // GDI may batch drawing calls, so they have to be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    return {bits_, bits_ + kSize * kSize};
  }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

TEST_F(Container, DrawingPutsIconOneAtTheTopLeftInPixelsWhateverTheMappingMode) {
  Canvas reference;
  // Loaded without LR_SHARED, so this test owns the icon and destroys it after drawing.
  const auto icon = static_cast<HICON>(LoadImageA(module_.Handle(), MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  DrawIconEx(reference.Dc(), 8, 8, icon, 32, 32, 0, nullptr, DI_NORMAL);
  DestroyIcon(icon);
  const std::vector<std::uint32_t> expected = reference.Pixels();
  // If the icon left all 64 x 64 pixels untouched, a control that draws nothing would pass the
  // comparisons below.
  ASSERT_NE(std::ranges::count(expected, Canvas::kUntouched), Canvas::kSize * Canvas::kSize) << "the icon shows";

  com::ComPtr<IViewObject2> view;
  ASSERT_EQ(control_->QueryInterface(IID_IViewObject2, view.ReceiveVoid()), S_OK);
  // The square from pixel 8 to pixel 40, matching the 32 x 32 icon drawn at 8, 8 on the reference
  // canvas.
  const RECTL bounds{8, 8, 40, 40};
  for (const int mode : {MM_TEXT, MM_LOMETRIC, MM_ANISOTROPIC}) {
    SCOPED_TRACE(mode);
    Canvas canvas;
    SetMapMode(canvas.Dc(), mode);
    // One logical unit becomes 3 x 2 pixels here. Bounds taken as logical units would put the icon
    // at 24, 16 instead of 8, 8. The extents are set after the mode, because the fixed modes
    // ignore them.
    if (mode == MM_ANISOTROPIC) {
      SetWindowExtEx(canvas.Dc(), 1, 1, nullptr);
      SetViewportExtEx(canvas.Dc(), 3, 2, nullptr);
    }
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.Dc(), &bounds, nullptr, nullptr, 0),
              S_OK);
    EXPECT_EQ(GetMapMode(canvas.Dc()), mode) << "the container's mapping mode comes back";
    EXPECT_TRUE(canvas.Pixels() == expected) << "the icon, and nothing else, at the top-left";
  }
}

}  // namespace
}  // namespace pelorin::testing
