// The type library that the control library embeds, read back as clients read it, against the
// control's member list and COM identity: the dispatch ids, names, parameter and result types
// and help strings of every member, and the ids, flags and interfaces of the library.
#include <gtest/gtest.h>
#include <windows.h>

#include <oleauto.h>

#include <map>
#include <string>
#include <vector>

#include "activex/com_identity.h"
#include "activex_test_support.h"
#include "script/control_members.h"

namespace ofc::ax {
namespace {

// Maps a member-list type to the VARTYPE the type library should declare; None and any value
// outside the three listed cases give VT_VOID.
VARTYPE expectedType(ControlType type) {
  switch (type) {
    case ControlType::Text:
      return VT_BSTR;
    case ControlType::Boolean:
      return VT_BOOL;
    case ControlType::Integer:
      return VT_I4;
    case ControlType::None:
      break;
  }
  return VT_VOID;
}

// Keeps only the low byte of each UTF-16 unit, enough for the ASCII names and help strings
// compared here; a null BSTR gives an empty string.
std::string narrow(BSTR text) {
  std::string result;
  for (UINT i = 0; text && i < SysStringLen(text); ++i) result += static_cast<char>(text[i]);
  return result;
}

// One dispatch member as read from either side, the type library or the member list, so the two
// can be compared field by field.
struct Member {
  std::string name;
  std::string help;
  std::vector<VARTYPE> parameters;
  // Stays VT_EMPTY until a FUNCDESC or VARDESC sets it.
  VARTYPE result = VT_EMPTY;
  bool property = false;
};

class TypeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // REGKIND_NONE reads the library embedded in the DLL without registering it.
    ASSERT_EQ(S_OK, LoadTypeLibEx(controlFile().c_str(), REGKIND_NONE, &library_));
  }
  void TearDown() override {
    // library_ stays null when LoadTypeLibEx failed.
    if (library_) library_->Release();
  }

  // On failure the test is marked failed and an empty pointer comes back, which callers assert on.
  ComPtr<ITypeInfo> info(const GUID& id) {
    ComPtr<ITypeInfo> result;
    EXPECT_EQ(S_OK, library_->GetTypeInfoOfGuid(id, result.put()));
    return result;
  }

  // The members of a dispatch interface by dispatch id.
  std::map<MEMBERID, Member> members(ITypeInfo& dispatch) {
    // Methods come from the FUNCDESCs and properties from the VARDESCs, both keyed by memid in one
    // map; each method must be a dispatch function invoked as a call and each property a dispatch
    // variable, so no property appears as a get/put function pair.
    std::map<MEMBERID, Member> result;
    TYPEATTR* attributes = nullptr;
    EXPECT_EQ(S_OK, dispatch.GetTypeAttr(&attributes));
    // Without attributes there are no counts to loop over.
    if (!attributes) return result;
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
      FUNCDESC* function = nullptr;
      EXPECT_EQ(S_OK, dispatch.GetFuncDesc(i, &function));
      Member& member = result[function->memid];
      // Only the top VARTYPE of each parameter is kept; pointed-to or element types are not
      // compared.
      for (SHORT p = 0; p < function->cParams; ++p) {
        member.parameters.push_back(function->lprgelemdescParam[p].tdesc.vt);
      }
      member.result = function->elemdescFunc.tdesc.vt;
      EXPECT_EQ(FUNC_DISPATCH, function->funckind);
      EXPECT_EQ(INVOKE_FUNC, function->invkind);
      describe(dispatch, function->memid, member);
      dispatch.ReleaseFuncDesc(function);
    }
    for (UINT i = 0; i < attributes->cVars; ++i) {
      VARDESC* variable = nullptr;
      EXPECT_EQ(S_OK, dispatch.GetVarDesc(i, &variable));
      Member& member = result[variable->memid];
      member.property = true;
      member.result = variable->elemdescVar.tdesc.vt;
      EXPECT_EQ(VAR_DISPATCH, variable->varkind);
      describe(dispatch, variable->memid, member);
      dispatch.ReleaseVarDesc(variable);
    }
    dispatch.ReleaseTypeAttr(attributes);
    return result;
  }

  // Fetches the name and help string for one member id and frees both BSTRs after narrowing them.
  static void describe(ITypeInfo& info, MEMBERID id, Member& member) {
    BSTR name = nullptr;
    BSTR help = nullptr;
    EXPECT_EQ(S_OK, info.GetDocumentation(id, &name, &help, nullptr, nullptr));
    member.name = narrow(name);
    member.help = narrow(help);
    SysFreeString(name);
    SysFreeString(help);
  }

  ITypeLib* library_ = nullptr;
};

TEST_F(TypeLibraryTest, LibraryIdentity) {
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(S_OK, library_->GetLibAttr(&attributes));
  EXPECT_TRUE(IsEqualGUID(kLibraryId, attributes->guid));
  EXPECT_EQ(kLibraryMajor, attributes->wMajorVerNum);
  EXPECT_EQ(kLibraryMinor, attributes->wMinorVerNum);
  EXPECT_EQ(kLibraryLocale, attributes->lcid);
  library_->ReleaseTLibAttr(attributes);

  BSTR name = nullptr;
  BSTR help = nullptr;
  BSTR helpFile = nullptr;
  // Index -1 asks for the library's own documentation rather than one type's.
  ASSERT_EQ(S_OK, library_->GetDocumentation(-1, &name, &help, nullptr, &helpFile));
  EXPECT_EQ("QuorvaneOfflineCacheLib", narrow(name));
  EXPECT_EQ("QuorvaneOfflineCache ActiveX Control module", narrow(help));
  // Only the file name is checked, since the help file can come back with a path.
  EXPECT_NE(std::string::npos, narrow(helpFile).find("QuorvaneOfflineCache.hlp"));
  SysFreeString(name);
  SysFreeString(help);
  SysFreeString(helpFile);
}

TEST_F(TypeLibraryTest, DispatchInterfaceIsTheMemberList) {
  ComPtr<ITypeInfo> dispatch = info(kDispatchId);
  ASSERT_TRUE(dispatch);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(S_OK, dispatch->GetTypeAttr(&attributes));
  EXPECT_EQ(TKIND_DISPATCH, attributes->typekind);
  dispatch->ReleaseTypeAttr(attributes);

  // declared comes from the library and listed from the member list; comparing sizes first catches
  // an extra member in the library that the per-id loop below would never visit.
  std::map<MEMBERID, Member> declared = members(*dispatch);
  std::map<MEMBERID, Member> listed;
  for (const ControlMember& member : controlMembers()) {
    Member& expected = listed[member.dispid];
    expected.name = member.name;
    expected.property = member.property;
    // A property's help string is its name; a method's is "method " and its name.
    expected.help =
        member.property ? std::string(member.name) : std::string("method ") + member.name;
    for (ControlType type : member.parameters) expected.parameters.push_back(expectedType(type));
    expected.result = expectedType(member.result);
  }
  ASSERT_EQ(listed.size(), declared.size());
  for (const auto& [dispid, expected] : listed) {
    SCOPED_TRACE(expected.name);
    // Stops this member's checks when the library has no member under its id.
    ASSERT_EQ(1u, declared.count(dispid)) << "dispatch id " << dispid;
    const Member& found = declared[dispid];
    EXPECT_EQ(expected.name, found.name);
    EXPECT_EQ(expected.property, found.property);
    EXPECT_EQ(expected.parameters, found.parameters);
    EXPECT_EQ(expected.result, found.result);
    EXPECT_EQ(expected.help, found.help);
  }
}

TEST_F(TypeLibraryTest, EventInterfaceIsEmptyAndTheClassIsAControl) {
  // The event interface must be a dispinterface with no methods and no properties.
  ComPtr<ITypeInfo> events = info(kEventsId);
  ASSERT_TRUE(events);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(S_OK, events->GetTypeAttr(&attributes));
  EXPECT_EQ(TKIND_DISPATCH, attributes->typekind);
  EXPECT_EQ(0, attributes->cFuncs);
  EXPECT_EQ(0, attributes->cVars);
  events->ReleaseTypeAttr(attributes);

  ComPtr<ITypeInfo> control = info(kControlClassId);
  ASSERT_TRUE(control);
  ASSERT_EQ(S_OK, control->GetTypeAttr(&attributes));
  EXPECT_EQ(TKIND_COCLASS, attributes->typekind);
  // The coclass must be creatable and marked as a control, with no other type flags.
  EXPECT_EQ(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL, attributes->wTypeFlags);
  ASSERT_EQ(2, attributes->cImplTypes);
  control->ReleaseTypeAttr(attributes);
  // Implemented interfaces in index order: the dispatch interface as the default, then the event
  // interface as the default source.
  const std::vector<std::pair<GUID, int>> implemented = {
      {kDispatchId, IMPLTYPEFLAG_FDEFAULT},
      {kEventsId, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  for (UINT i = 0; i < implemented.size(); ++i) {
    HREFTYPE reference = 0;
    ASSERT_EQ(S_OK, control->GetRefTypeOfImplType(i, &reference));
    ComPtr<ITypeInfo> implementedInfo;
    ASSERT_EQ(S_OK, control->GetRefTypeInfo(reference, implementedInfo.put()));
    ASSERT_EQ(S_OK, implementedInfo->GetTypeAttr(&attributes));
    EXPECT_TRUE(IsEqualGUID(implemented[i].first, attributes->guid));
    implementedInfo->ReleaseTypeAttr(attributes);
    INT flags = 0;
    ASSERT_EQ(S_OK, control->GetImplTypeFlags(i, &flags));
    EXPECT_EQ(implemented[i].second, flags);
  }
}

}  // namespace
}  // namespace ofc::ax
