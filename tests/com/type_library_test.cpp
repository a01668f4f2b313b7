// The type library embedded in pelorin.dll against what the code says: the dispatch tables of
// the control and of its events entry by entry, the C++ enumerations, the identifiers of
// control/pelorin_ids.h, and the encoder interface's table against its C++ declaration.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "com/audio_encoder_com.h"
#include "com/bstr.h"
#include "com/com_guid.h"
#include "com_test_support.h"
#include "control/pelorin_ctrl.h"
#include "control/pelorin_events.h"
#include "control/pelorin_ids.h"

namespace pelorin {
namespace {

using automation::MemberInfo;
using automation::MemberKind;
using automation::VarType;
using com::ComPtr;
using com::ToGuid;

// Each test gets the library freshly loaded from the DLL, and Entry finds a type in it by GUID.
// The helpers below copy what a test needs out of the type descriptions, so that the tests
// themselves compare plain values.
class TypeLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // REGKIND_NONE loads the library without writing to the registry, so these tests neither need
    // the module registered nor change its registration. A failure here is fatal, and GoogleTest
    // then skips the test body, so the tests can use library_ without checking it.
    ASSERT_EQ(LoadTypeLibEx(testing::PelorinDllPath().c_str(), REGKIND_NONE, library_.Receive()), S_OK);
  }

  ComPtr<ITypeInfo> Entry(const automation::Guid& id) {
    ComPtr<ITypeInfo> info;
    // An ASSERT cannot be used in a function that returns a value. A failed lookup is therefore
    // only recorded and the pointer comes back null, which is why callers assert on it before they
    // dereference it.
    EXPECT_EQ(library_->GetTypeInfoOfGuid(ToGuid(id), info.Receive()), S_OK) << automation::ToString(id);
    return info;
  }

  ComPtr<ITypeLib> library_;
};

// The fields of a TYPEATTR that the tests compare, held by value so that they outlive the release
// of the original.
struct TypeAttr {
  TYPEKIND kind;
  WORD flags;
  GUID guid;
  WORD functions;
  WORD variables;
  WORD implemented;
};

// The TYPEATTR belongs to the type info and must go back through ReleaseTypeAttr, so the fields
// are copied first and the pointer never leaves this function.
TypeAttr AttributesOf(ITypeInfo& info) {
  TYPEATTR* attr = nullptr;
  EXPECT_EQ(info.GetTypeAttr(&attr), S_OK);
  const TypeAttr copy{attr->typekind, attr->wTypeFlags, attr->guid, attr->cFuncs, attr->cVars, attr->cImplTypes};
  info.ReleaseTypeAttr(attr);
  return copy;
}

// The help string of one member, or of the type itself when the identifier is MEMBERID_NIL. The
// BSTR is the caller's to free, and SysFreeString accepts the null that stays in place when no
// string is returned.
std::string Documentation(ITypeInfo& info, MEMBERID id) {
  BSTR doc = nullptr;
  info.GetDocumentation(id, nullptr, &doc, nullptr, nullptr);
  std::string text = com::NarrowFromBstr(doc);
  SysFreeString(doc);
  return text;
}

// GetNames puts the member's own name first and its parameters' names after it. The array has room
// for a member with up to 15 parameters. Each returned BSTR is owned here and freed as soon as it
// is copied.
std::vector<std::string> Names(ITypeInfo& info, MEMBERID id) {
  BSTR names[16] = {};
  UINT count = 0;
  EXPECT_EQ(info.GetNames(id, names, 16, &count), S_OK);
  std::vector<std::string> result;
  for (UINT i = 0; i < count; ++i) {
    result.push_back(com::NarrowFromBstr(names[i]));
    SysFreeString(names[i]);
  }
  return result;
}

// What a declared type is for the dispatch tables: enumerations travel as I4, and an interface
// pointer is an object reference rather than a reference parameter.
automation::ParamInfo Described(ITypeInfo& owner, const TYPEDESC& type) {
  // Each pointer level is peeled off by recursion. A pointer to VT_I2 comes back as I2 with byRef
  // set, while a pointer to an interface comes back as Dispatch with byRef still false.
  if (type.vt == VT_PTR) {
    automation::ParamInfo pointee = Described(owner, *type.lptdesc);
    if (pointee.type != VarType::Dispatch) pointee.byRef = true;
    return pointee;
  }
  // A user-defined type carries only a handle, which the type info that uses it has to resolve. An
  // enumeration becomes I4; any other kind is taken for an object reference.
  if (type.vt == VT_USERDEFINED) {
    ComPtr<ITypeInfo> referenced;
    EXPECT_EQ(owner.GetRefTypeInfo(type.hreftype, referenced.Receive()), S_OK);
    const TYPEKIND kind = AttributesOf(*referenced.Get()).kind;
    return {{}, kind == TKIND_ENUM ? VarType::I4 : VarType::Dispatch, false};
  }
  // The dispatch tables write "returns nothing" as Empty, so VT_VOID is translated. Other types
  // are cast straight across, which relies on VarType having the same numbers as the VT_
  // constants.
  return {{}, type.vt == VT_VOID ? VarType::Empty : static_cast<VarType>(type.vt), false};
}

// What the tests compare of a FUNCDESC, copied out so that the descriptor can be released. The
// first name is the member's and the rest are its parameters', so names is one longer than params.
struct Function {
  std::vector<std::string> names;
  std::vector<automation::ParamInfo> params;
  VarType result = VarType::Empty;
  bool hidden = false;
  std::string help;
  short vtableOffset = 0;
};

// One key for each function description rather than for each member: a property that can be read
// and written appears twice, with the same identifier and two invoke kinds.
std::vector<std::pair<INVOKEKIND, MEMBERID>> FunctionKeys(ITypeInfo& info) {
  std::vector<std::pair<INVOKEKIND, MEMBERID>> keys;
  for (UINT i = 0; i < AttributesOf(info).functions; ++i) {
    FUNCDESC* desc = nullptr;
    info.GetFuncDesc(i, &desc);
    keys.emplace_back(desc->invkind, desc->memid);
    info.ReleaseFuncDesc(desc);
  }
  return keys;
}

// Identifier and kind must both match, because the get and the put of a property share one
// identifier. Parameters are appended to found, so pass a fresh Function for each search; when
// nothing matches it is left untouched.
bool FindFunction(ITypeInfo& info, MEMBERID id, INVOKEKIND kind, Function& found) {
  for (UINT i = 0; i < AttributesOf(info).functions; ++i) {
    FUNCDESC* desc = nullptr;
    info.GetFuncDesc(i, &desc);
    if (desc->memid == id && desc->invkind == kind) {
      found.names = Names(info, id);
      // GetNames is asked by identifier alone and can return fewer names than this descriptor has
      // parameters, as for the value of a property put. Resizing gives one entry for the member
      // and one for each parameter, with empty text for a missing name.
      found.names.resize(1 + static_cast<std::size_t>(desc->cParams));
      for (SHORT p = 0; p < desc->cParams; ++p) found.params.push_back(Described(info, desc->lprgelemdescParam[p].tdesc));
      found.result = Described(info, desc->elemdescFunc.tdesc).type;
      found.hidden = (desc->wFuncFlags & FUNCFLAG_FHIDDEN) != 0;
      found.help = Documentation(info, id);
      // The byte offset of the method in the interface's virtual table. It matters only to the
      // encoder test, which compares it with the C++ declaration.
      found.vtableOffset = desc->oVft;
      // Everything has been copied by now. This early return needs its own release, since the one
      // after the if is not reached.
      info.ReleaseFuncDesc(desc);
      return true;
    }
    info.ReleaseFuncDesc(desc);
  }
  return false;
}

// Every member of the table is in the interface with its identifier, names, types, help string
// and visibility, and the interface has nothing else.
void ExpectInterfaceMatchesTable(ITypeInfo& info, const std::vector<MemberInfo>& members) {
  // Counts the descriptions the table accounts for: one for a method or a read-only property, two
  // for a writable property. A table with one of each would need 1 + 1 + 2 = 4.
  std::size_t expectedFunctions = 0;
  for (const MemberInfo& member : members) {
    SCOPED_TRACE(member.name);
    const bool property = member.kind == MemberKind::Property;
    Function call;
    // A fatal failure leaves only this helper, so the members after it and the final count go
    // unchecked, while the calling test continues after the call.
    ASSERT_TRUE(FindFunction(info, member.id, property ? INVOKE_PROPERTYGET : INVOKE_FUNC, call));
    ++expectedFunctions;
    std::vector<std::string> names{member.name};
    for (const auto& param : member.params) names.push_back(param.name);
    EXPECT_EQ(call.names, names);
    EXPECT_EQ(call.result, member.type);
    // Must be fatal, because the loop below indexes both lists by the table's size.
    ASSERT_EQ(call.params.size(), member.params.size());
    for (std::size_t i = 0; i < member.params.size(); ++i) {
      EXPECT_EQ(call.params[i].type, member.params[i].type) << member.params[i].name;
      EXPECT_EQ(call.params[i].byRef, member.params[i].byRef) << member.params[i].name;
    }
    EXPECT_EQ(call.help, member.help);
    EXPECT_EQ(call.hidden, member.visibility == automation::Visibility::Hidden);
    if (!property) continue;
    Function put;
    // Checks both directions: a writable property must have a put, and a read-only one must not.
    // The search result itself is compared with the table's flag.
    ASSERT_EQ(FindFunction(info, member.id, INVOKE_PROPERTYPUT, put), member.writable);
    if (!member.writable) continue;
    ++expectedFunctions;
    // A put takes just the new value, of the property's own type, and returns nothing.
    ASSERT_EQ(put.params.size(), 1u);
    EXPECT_EQ(put.params[0].type, member.type);
    EXPECT_EQ(put.result, VarType::Empty);
  }
  // The loop proves that the table is contained in the interface; equal totals then prove that the
  // interface has no further function, get or put.
  EXPECT_EQ(FunctionKeys(info).size(), expectedFunctions) << "members the table does not have";
}

TEST_F(TypeLibrary, DescribesItselfWithTheControlsIdentity) {
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(library_->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, ToGuid(kLibidPelorinLib));
  EXPECT_EQ(attr->wMajorVerNum, kVersionMajor);
  EXPECT_EQ(attr->wMinorVerNum, kVersionMinor);
  EXPECT_EQ(attr->lcid, kTypeLibLocale);
  // The registration key that the library is filed under, win32 or win64, follows from this.
  EXPECT_EQ(attr->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
  library_->ReleaseTLibAttr(attr);
  BSTR name = nullptr;
  BSTR doc = nullptr;
  BSTR helpFile = nullptr;
  // The index -1 asks for the documentation of the library itself instead of one of its types.
  ASSERT_EQ(library_->GetDocumentation(-1, &name, &doc, nullptr, &helpFile), S_OK);
  EXPECT_EQ(com::NarrowFromBstr(name), "PelorinLib");
  EXPECT_EQ(com::NarrowFromBstr(doc), kTypeLibHelpString);
  EXPECT_EQ(com::NarrowFromBstr(helpFile), kHelpFile);
  SysFreeString(name);
  SysFreeString(doc);
  SysFreeString(helpFile);
}

TEST_F(TypeLibrary, ControlInterfaceIsTheControlsDispatchTable) {
  const auto info = Entry(kDiidDPelorin);
  ASSERT_TRUE(info);
  const TypeAttr attr = AttributesOf(*info.Get());
  EXPECT_EQ(attr.kind, TKIND_DISPATCH);
  // TYPEFLAG_FDUAL is in the mask but not in the expected value, so it has to be clear: the mask
  // is 0xD0 and the result must be 0x90. Flags outside the mask are not checked.
  EXPECT_EQ(attr.flags & (TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDUAL),
            TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE);
  EXPECT_EQ(Documentation(*info.Get(), MEMBERID_NIL), "Dispatch interface for Pelorin Control");
  // The table comes from a static function, so the comparison needs no running control.
  ExpectInterfaceMatchesTable(*info.Get(), CPelorinCtrl::DispatchMap().Members());
}

TEST_F(TypeLibrary, EventInterfaceIsTheEventsDispatchTable) {
  const auto info = Entry(kDiidDPelorinEvents);
  ASSERT_TRUE(info);
  const TypeAttr attr = AttributesOf(*info.Get());
  EXPECT_EQ(attr.kind, TKIND_DISPATCH);
  EXPECT_EQ(attr.flags & TYPEFLAG_FHIDDEN, 0);
  EXPECT_EQ(Documentation(*info.Get(), MEMBERID_NIL), "Event interface for Pelorin Control");
  ExpectInterfaceMatchesTable(*info.Get(), PelorinEventsDispatch::DispatchMap().Members());
}

TEST_F(TypeLibrary, CoclassIsACreatableControlWithBothInterfaces) {
  const auto info = Entry(kClsidPelorin);
  ASSERT_TRUE(info);
  const TypeAttr attr = AttributesOf(*info.Get());
  EXPECT_EQ(attr.kind, TKIND_COCLASS);
  EXPECT_EQ(attr.flags & (TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL), TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
  EXPECT_EQ(Documentation(*info.Get(), MEMBERID_NIL), kTypeName);
  // Fatal, since the loop below asks for exactly two implemented types and pairs them with two
  // expected entries.
  ASSERT_EQ(attr.implemented, 2);
  // The order counts: entry i is compared with the coclass's i-th interface. FSOURCE marks the
  // interface that the control calls and its container implements. Both are defaults, one for each
  // direction.
  const std::pair<automation::Guid, int> expected[] = {
      {kDiidDPelorin, IMPLTYPEFLAG_FDEFAULT},
      {kDiidDPelorinEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
  };
  for (UINT i = 0; i < 2; ++i) {
    HREFTYPE reference = 0;
    INT flags = 0;
    ComPtr<ITypeInfo> implemented;
    ASSERT_EQ(info->GetRefTypeOfImplType(i, &reference), S_OK);
    ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
    // The coclass stores references to its interfaces, so each index is first turned into a handle
    // and the handle into a type info before the GUID can be read.
    ASSERT_EQ(info->GetRefTypeInfo(reference, implemented.Receive()), S_OK);
    EXPECT_EQ(AttributesOf(*implemented.Get()).guid, ToGuid(expected[i].first));
    EXPECT_EQ(flags, expected[i].second);
  }
}

// A virtual member function's pointer holds its table offset plus one (the Itanium C++ ABI,
// which MinGW follows), so the C++ declaration can be laid beside the library's table.
template <class F>
short VtableOffset(F function) {
  // Mirrors the two words of a member function pointer in this ABI. The static_assert stops the
  // build where the pointer has another size, and memcpy reads the words without a cast the
  // language does not allow.
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } parts;
  static_assert(sizeof parts == sizeof function);
  std::memcpy(&parts, &function, sizeof parts);
  // In a 64-bit build the first method after the seven slots of IDispatch lies at 7 * 8 = 56, so
  // its pointer holds 57 and 56 is returned. In a 32-bit build the numbers are 29 and 28.
  return static_cast<short>(parts.pointer - 1);
}

TEST_F(TypeLibrary, EncoderInterfaceIsDualAndLaidOutAsItsCppDeclaration) {
  const auto dispatchView = Entry(kIidIAudioEncoderX);
  ASSERT_TRUE(dispatchView);
  EXPECT_EQ(Documentation(*dispatchView.Get(), MEMBERID_NIL), "IAudioEncoderX Interface");
  ComPtr<ITypeInfo> info;
  HREFTYPE table = 0;
  // Looking up a dual interface by GUID gives its dispatch view, which does not show the virtual
  // table layout. The special index -1 leads to the matching interface view, and the call fails
  // for an interface that is not dual.
  ASSERT_EQ(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &table), S_OK) << "not dual";
  ASSERT_EQ(dispatchView->GetRefTypeInfo(table, info.Receive()), S_OK);
  const TypeAttr attr = AttributesOf(*info.Get());
  EXPECT_EQ(attr.kind, TKIND_INTERFACE);
  EXPECT_EQ(attr.flags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION), TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION);

  struct Method {
    MEMBERID id;
    const char* name;
    short offset;
    std::size_t params;
    const char* help;
  };
  using I = com::IAudioEncoderX;
  // The offsets are taken from the C++ declaration, so reordering its virtual functions without
  // changing the library fails here. The other columns are written out by hand.
  const Method methods[] = {
      {1, "Initialize", VtableOffset(&I::Initialize), 1, "Initialize encoder."},
      {2, "CreateFile", VtableOffset(&I::CreateFile), 2, "Create encoded audio file."},
      {3, "ProcessData", VtableOffset(&I::ProcessData), 3, "Process and encode audio data."},
      {4, "CloseFile", VtableOffset(&I::CloseFile), 0, "Close encoded audio file."},
      {5, "ShutDown", VtableOffset(&I::ShutDown), 0, "Shutdown encoder."},
  };
  for (const Method& method : methods) {
    SCOPED_TRACE(method.name);
    // Declared inside the loop because FindFunction appends parameters; a reused object would
    // carry over those of the previous method.
    Function found;
    ASSERT_TRUE(FindFunction(*info.Get(), method.id, INVOKE_FUNC, found));
    EXPECT_EQ(found.names[0], method.name);
    EXPECT_EQ(found.vtableOffset, method.offset);
    EXPECT_EQ(found.params.size(), method.params);
    EXPECT_EQ(found.result, static_cast<VarType>(VT_HRESULT));
    EXPECT_EQ(found.help, method.help);
  }

  // The audio's address is as wide as the host's pointers: I4 in the 32-bit module, I8 in the
  // 64-bit one; the length stays I4 in both.
  Function processData;
  ASSERT_TRUE(FindFunction(*info.Get(), 3, INVOKE_FUNC, processData));
  ASSERT_EQ(processData.params.size(), 3u);
  EXPECT_EQ(processData.params[0].type, static_cast<VarType>(sizeof(void*) == 8 ? VT_I8 : VT_I4));
  EXPECT_FALSE(processData.params[0].byRef);
  EXPECT_EQ(processData.params[1].type, VarType::I4);
  EXPECT_EQ(processData.params[2].type, static_cast<VarType>(VT_BOOL));
  EXPECT_TRUE(processData.params[2].byRef);
}

// The members of a C++ enumeration, read from its header: "name = value," lines between its
// opening and its end.
std::vector<std::pair<std::string, long>> CppEnumeration(const std::string& header, const std::string& name) {
  // The header is read when the test runs, so the source tree must be present at
  // PELORIN_SOURCE_DIR. A file that cannot be opened reads as empty text and shows up as an
  // enumeration that is not found.
  std::ifstream file(std::string(PELORIN_SOURCE_DIR) + "/" + header);
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  const std::size_t begin = source.find("enum " + name + " : std::int32_t {");
  EXPECT_NE(begin, std::string::npos) << name;
  const std::string body = source.substr(begin, source.find("};", begin) - begin);
  std::vector<std::pair<std::string, long>> members;
  // Matches only a member that starts its own line, has an explicit decimal value and ends in a
  // comma, the last member included. A hexadecimal or implicit value is passed over, and the
  // comparison with the library then shows the member as missing.
  const std::regex member(R"(\n\s*(\w+) = (-?\d+),)");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), member); it != std::sregex_iterator(); ++it) {
    members.emplace_back((*it)[1], std::stol((*it)[2]));
  }
  return members;
}

// The library keeps the members of an enumeration as constant variables. They are read in index
// order, so the result can be compared with the header's order as well as its names and values.
std::vector<std::pair<std::string, long>> LibraryEnumeration(ITypeInfo& info) {
  std::vector<std::pair<std::string, long>> members;
  for (UINT i = 0; i < AttributesOf(info).variables; ++i) {
    VARDESC* desc = nullptr;
    info.GetVarDesc(i, &desc);
    BSTR name = nullptr;
    info.GetDocumentation(desc->memid, &name, nullptr, nullptr, nullptr);
    VARIANT value;
    VariantInit(&value);
    // Converting to I4 makes V_I4 valid whatever integer type the constant is stored as. It has to
    // happen before ReleaseVarDesc, since lpvarValue belongs to the descriptor.
    VariantChangeType(&value, desc->lpvarValue, 0, VT_I4);
    members.emplace_back(com::NarrowFromBstr(name), V_I4(&value));
    SysFreeString(name);
    info.ReleaseVarDesc(desc);
  }
  return members;
}

TEST_F(TypeLibrary, EnumerationsAreTheCppOnes) {
  struct Enumeration {
    const char* name;
    automation::Guid id;
    const char* header;
  };
  const Enumeration enumerations[] = {
      {"eJitterMode", kGuidEJitterMode, "src/pelorin/constants.h"},
      {"eExtractStatus", kGuidEExtractStatus, "src/pelorin/constants.h"},
      {"eDriveCapabilities", kGuidEDriveCapabilities, "src/pelorin/constants.h"},
      {"eCDMech", kGuidECDMech, "src/pelorin/constants.h"},
      {"eCDError", kGuidECDError, "src/pelorin/constants.h"},
      {"eCDStatus", kGuidECDStatus, "src/pelorin/constants.h"},
  };
  for (const Enumeration& e : enumerations) {
    SCOPED_TRACE(e.name);
    const auto info = Entry(e.id);
    ASSERT_TRUE(info);
    EXPECT_EQ(AttributesOf(*info.Get()).kind, TKIND_ENUM);
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(com::NarrowFromBstr(name), e.name);
    SysFreeString(name);
    const auto cpp = CppEnumeration(e.header, e.name);
    // Without this check, a header from which nothing was parsed would agree with an empty
    // enumeration in the library.
    EXPECT_FALSE(cpp.empty());
    EXPECT_EQ(LibraryEnumeration(*info.Get()), cpp);
  }
}

}  // namespace
}  // namespace pelorin
