// The built control library loaded as a container loads it, through DllGetClassObject: module
// locking, names through the type library, the dispatch table's coercions and failure codes,
// IObjectSafety, class information and property-bag persistence. Only members that leave the
// store alone are called here; the script tiers drive the item methods.
#include <gtest/gtest.h>
#include <objsafe.h>
#include <ocidl.h>

#include <string>
#include <vector>

#include "activex/com_identity.h"
#include "activex_test_support.h"

namespace ofc::ax {
namespace {

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

// An argument list as Invoke takes it: the first argument last.
class Arguments {
 public:
  Arguments() = default;
  // Copying is deleted because the destructor clears each stored VARIANT, so two copies would free
  // the same BSTR twice, and a DISPPARAMS from params() points into this object's vectors.
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  // Only values_ is cleared: reversed_ holds shallow copies of the same VARIANTs, so clearing both
  // would free each BSTR twice.
  ~Arguments() {
    for (VARIANT& value : values_) VariantClear(&value);
  }
  Arguments& text(const std::wstring& value) {
    VARIANT& v = push();
    V_VT(&v) = VT_BSTR;
    // The length comes from the std::wstring, not from a terminating NUL, so embedded NULs reach
    // the control intact, as ResultsAndCoercions relies on.
    V_BSTR(&v) = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *this;
  }
  Arguments& number(LONG value) {
    VARIANT& v = push();
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return *this;
  }
  Arguments& flag(VARIANT_BOOL value) {
    VARIANT& v = push();
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value;
    return *this;
  }
  Arguments& missing() {
    VARIANT& v = push();
    // A VT_ERROR holding DISP_E_PARAMNOTFOUND is the automation marker for an argument left out;
    // the "missing" failure case expects the control to answer it with that same code.
    V_VT(&v) = VT_ERROR;
    V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
    return *this;
  }
  // Rebuilds reversed_ on each call, so the returned DISPPARAMS is valid only until the next
  // params() call or this object's destruction. Example: text(L"k").number(5) gives rgvarg[0] = 5
  // and rgvarg[1] = "k". With propertyPut, the single named argument DISPID_PROPERTYPUT is
  // attached, as Invoke requires for a property put.
  DISPPARAMS params(bool propertyPut = false) {
    reversed_.assign(values_.rbegin(), values_.rend());
    return DISPPARAMS{reversed_.data(), propertyPut ? &put_ : nullptr,
                      static_cast<UINT>(reversed_.size()), propertyPut ? 1u : 0u};
  }

 private:
  VARIANT& push() {
    values_.emplace_back();
    VariantInit(&values_.back());
    return values_.back();
  }
  std::vector<VARIANT> values_;
  std::vector<VARIANT> reversed_;
  // Kept as a member so rgdispidNamedArgs can point at it for as long as the DISPPARAMS is in use.
  DISPID put_ = DISPID_PROPERTYPUT;
};

// What one Invoke returned, copied out so the result VARIANT can be cleared inside call().
struct Answer {
  HRESULT hr = E_FAIL;
  // 99 is a sentinel: Invoke leaves it alone unless it names a bad argument, so the failure cases
  // expect 99 where no index is set.
  UINT argumentError = 99;
  SCODE exceptionCode = 0;
  // Overwritten by call() with the result's type, which stays VT_EMPTY when Invoke writes no
  // result.
  VARTYPE type = VT_ILLEGAL;
  std::wstring text;
  // Separates a null BSTR from an empty one, since both have length 0.
  bool nullText = false;
  // Holds VT_I4 results and VT_BOOL results, where VARIANT_TRUE reads as -1.
  LONG number = 0;
};

class ControlObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loads the DLL straight from its file; LOAD_WITH_ALTERED_SEARCH_PATH makes the search for its
    // dependencies start in the DLL's own folder.
    module_ = LoadLibraryExW(controlFile().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_TRUE(module_) << GetLastError();
    getClassObject_ = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    canUnloadNow_ = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
    ASSERT_TRUE(getClassObject_ && canUnloadNow_);
    // Every test gets a fresh factory and a fresh control, both held until TearDown.
    ASSERT_EQ(S_OK, getClassObject_(kControlClassId, IID_IClassFactory, factory_.putVoid()));
    ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_IDispatch, control_.putVoid()));
  }
  // Releases the control before the factory, then asks DllCanUnloadNow before FreeLibrary, so an
  // object or lock that is still alive shows up as S_FALSE rather than outliving the unloaded
  // module.
  void TearDown() override {
    control_.reset();
    factory_.reset();
    // module_ is null when LoadLibraryExW failed in SetUp.
    if (module_) {
      EXPECT_EQ(S_OK, canUnloadNow_()) << "an object or lock outlived its client";
      FreeLibrary(module_);
    }
  }

  DISPID id(const wchar_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID dispid = DISPID_UNKNOWN;
    EXPECT_EQ(S_OK, control_->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid)) << name;
    return dispid;
  }

  // Runs one Invoke with a zeroed EXCEPINFO and an empty result, then copies out the HRESULT, the
  // argument index, the exception code and the result by its type; other result types keep only
  // their VARTYPE.
  Answer call(DISPID dispid, WORD flags, DISPPARAMS params) {
    Answer answer;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    answer.hr = control_->Invoke(dispid, IID_NULL, 0, flags, &params, &result, &exception,
                                 &answer.argumentError);
    // scode stays 0 when the control fills in no exception, because exception was zeroed.
    answer.exceptionCode = exception.scode;
    answer.type = V_VT(&result);
    if (V_VT(&result) == VT_BSTR) {
      answer.nullText = V_BSTR(&result) == nullptr;
      answer.text.assign(V_BSTR(&result), SysStringLen(V_BSTR(&result)));
    } else if (V_VT(&result) == VT_BOOL) {
      answer.number = V_BOOL(&result);
    } else if (V_VT(&result) == VT_I4) {
      answer.number = V_I4(&result);
    }
    // Frees the returned BSTR; the Answer already holds its own copy of the text.
    VariantClear(&result);
    return answer;
  }
  Answer method(const wchar_t* name, Arguments& args) {
    return call(id(name), DISPATCH_METHOD, args.params());
  }
  Answer method(const wchar_t* name) {
    Arguments none;
    return method(name, none);
  }
  // The value goes in with the DISPID_PROPERTYPUT name attached, as params(true) builds it.
  Answer putDomain(Arguments& value) {
    return call(id(L"DoMain"), DISPATCH_PROPERTYPUT, value.params(true));
  }
  Answer getDomain() {
    Arguments none;
    return call(id(L"DoMain"), DISPATCH_PROPERTYGET, none.params());
  }

  HMODULE module_ = nullptr;
  GetClassObject getClassObject_ = nullptr;
  CanUnloadNow canUnloadNow_ = nullptr;
  ComPtr<IClassFactory> factory_;
  ComPtr<IDispatch> control_;
};

// DllCanUnloadNow must answer S_FALSE while the control, the factory or a LockServer lock lives,
// and S_OK once all three are gone.
TEST_F(ControlObjectTest, ModuleStaysWhileAnObjectFactoryOrLockLives) {
  EXPECT_EQ(S_FALSE, canUnloadNow_());
  control_.reset();
  EXPECT_EQ(S_FALSE, canUnloadNow_()) << "the factory is still held";
  // The lock is taken through this factory and dropped through a second one, so the lock count
  // belongs to the module, not to a factory object.
  ASSERT_EQ(S_OK, factory_->LockServer(TRUE));
  factory_.reset();
  EXPECT_EQ(S_FALSE, canUnloadNow_()) << "the server is locked";
  ComPtr<IClassFactory> again;
  ASSERT_EQ(S_OK, getClassObject_(kControlClassId, IID_IClassFactory, again.putVoid()));
  ASSERT_EQ(S_OK, again->LockServer(FALSE));
  again.reset();
  EXPECT_EQ(S_OK, canUnloadNow_());

  // A class id other than the control's, here an interface id, has no factory.
  ComPtr<IUnknown> other;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
            getClassObject_(IID_IDispatch, IID_IClassFactory, other.putVoid()));
}

TEST_F(ControlObjectTest, AggregationIsRefused) {
  ComPtr<IUnknown> inner;
  // Any outer unknown, here the control itself, must be refused.
  EXPECT_EQ(CLASS_E_NOAGGREGATION,
            factory_->CreateInstance(control_.get(), IID_IUnknown, inner.putVoid()));
}

TEST_F(ControlObjectTest, NamesResolveThroughTheTypeLibrary) {
  EXPECT_EQ(1, id(L"DoMain"));
  EXPECT_EQ(2, id(L"setItem"));
  EXPECT_EQ(2, id(L"SETITEM")) << "automation names ignore case";
  EXPECT_EQ(21, id(L"GetActiveVersion"));
  EXPECT_EQ(22, id(L"getKeys")) << "added members follow the first 21";
  EXPECT_EQ(23, id(L"getLocalKeys"));
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"noSuchMember")};
  DISPID dispid = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, control_->GetIDsOfNames(IID_NULL, unknown, 1, 0, &dispid));

  // Exactly one type info, at index 0, describing the dispatch interface; index 1 is out of range.
  UINT count = 0;
  ASSERT_EQ(S_OK, control_->GetTypeInfoCount(&count));
  EXPECT_EQ(1u, count);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(S_OK, control_->GetTypeInfo(0, 0, info.put()));
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
  EXPECT_TRUE(IsEqualGUID(kDispatchId, attributes->guid));
  info->ReleaseTypeAttr(attributes);
  EXPECT_EQ(DISP_E_BADINDEX, control_->GetTypeInfo(1, 0, info.put()));
}

TEST_F(ControlObjectTest, ResultsAndCoercions) {
  // A number where text is expected, and text where a boolean is expected.
  Arguments number;
  // 12345 goes in as VT_I4 to a text property and comes back as its decimal text.
  number.number(12345);
  EXPECT_EQ(S_OK, putDomain(number).hr);
  Answer domain = getDomain();
  EXPECT_EQ(VT_BSTR, domain.type);
  EXPECT_EQ(L"12345", domain.text);

  // The whole length crosses the binding, embedded NULs included.
  Arguments withNul;
  withNul.text(std::wstring(L"a\0b", 3));
  EXPECT_EQ(S_OK, putDomain(withNul).hr);
  EXPECT_EQ(std::wstring(L"a\0b", 3), getDomain().text);

  Answer version = method(L"GetActiveVersion");
  EXPECT_EQ(S_OK, version.hr);
  EXPECT_EQ(VT_BSTR, version.type);
  EXPECT_EQ(L"101", version.text);

  // After alertMsg, the reads with "0" and "-1" return the same stored text and a third read
  // returns empty text, so the text is gone only after the "-1" read.
  EXPECT_EQ(S_OK, method(L"alertMsg").hr);
  Arguments keep;
  keep.text(L"0");
  Answer kept = method(L"getPluginLastErr", keep);
  EXPECT_EQ(S_OK, kept.hr);
  EXPECT_EQ(VT_BSTR, kept.type);
  // The expected text is written as UTF-16 code units and compared unit by unit.
  EXPECT_EQ(L"\x63a7\x4ef6\x66f4\x65b0\x68c0\x6d4b\x4e2d\xff0c\x8bf7\x7a0d\x5019", kept.text);
  Arguments clear;
  clear.text(L"-1");
  EXPECT_EQ(kept.text, method(L"getPluginLastErr", clear).text);
  Arguments again;
  again.flag(VARIANT_FALSE);
  Answer empty = method(L"getPluginLastErr", again);
  EXPECT_EQ(VT_BSTR, empty.type);
  EXPECT_FALSE(empty.nullText) << "empty text is an empty BSTR, never a null one";
  EXPECT_EQ(L"", empty.text);
}

// Each case builds its arguments first to last from the kind codes, and the expected index counts
// from the last argument, as rgvarg does: in "not a number" the arguments {0, 0, 3, 2} put the bad
// string at index 0.
TEST_F(ControlObjectTest, FailuresNameTheArgument) {
  struct Case {
    const char* what;
    const wchar_t* member;
    WORD flags;
    std::vector<int> arguments;  // 0 text, 1 missing, 2 a string that is no number, 3 true
    bool put;
    HRESULT hr;
    UINT argumentError;  // 99: not set
  };
  const std::vector<Case> cases = {
      {"too few", L"setLocalItem", DISPATCH_METHOD, {0, 0, 0}, false, DISP_E_BADPARAMCOUNT, 99},
      {"too many", L"GetActiveVersion", DISPATCH_METHOD, {0}, false, DISP_E_BADPARAMCOUNT, 99},
      {"missing", L"setItem", DISPATCH_METHOD, {0, 1, 0}, false, DISP_E_PARAMNOTFOUND, 1},
      {"not a number",
       L"setLocalItem",
       DISPATCH_METHOD,
       {0, 0, 3, 2},
       false,
       DISP_E_TYPEMISMATCH,
       0},
      {"not a boolean", L"setItem", DISPATCH_METHOD, {0, 0, 2}, false, DISP_E_TYPEMISMATCH, 0},
      {"method as property",
       L"getItem",
       DISPATCH_PROPERTYGET,
       {0, 0},
       false,
       DISP_E_MEMBERNOTFOUND,
       99},
      {"property put without name",
       L"DoMain",
       DISPATCH_PROPERTYPUT,
       {0},
       false,
       DISP_E_PARAMNOTFOUND,
       99},
  };
  // Counts are refused with no argument index; "property put without name" sends
  // DISPATCH_PROPERTYPUT with put false, so no DISPID_PROPERTYPUT named argument is attached.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arguments args;
    for (int kind : c.arguments) {
      if (kind == 0) args.text(L"k");
      if (kind == 1) args.missing();
      if (kind == 2) args.text(L"not a number");
      if (kind == 3) args.flag(VARIANT_TRUE);
    }
    const Answer answer = call(id(c.member), c.flags, args.params(c.put));
    EXPECT_EQ(c.hr, answer.hr);
    EXPECT_EQ(c.argumentError, answer.argumentError);
  }
  Arguments none;
  // The first id after the members.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(24, DISPATCH_METHOD, none.params()).hr);
  // A riid other than IID_NULL is refused with every other pointer null, so that check comes
  // before params, the result or the exception are read.
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, control_->Invoke(2, IID_IDispatch, 0, DISPATCH_METHOD, nullptr,
                                                      nullptr, nullptr, nullptr));
}

TEST_F(ControlObjectTest, SafeForScriptingOnEveryInterfaceItHas) {
  ComPtr<IObjectSafety> safety;
  ASSERT_EQ(S_OK, control_->QueryInterface(IID_IObjectSafety, safety.putVoid()));
  DWORD supported = 0;
  DWORD enabled = 0;
  // For an interface the control has, both supported bits, 3 in all, are reported and reported as
  // set.
  EXPECT_EQ(S_OK, safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled));
  EXPECT_EQ(3u, supported);
  EXPECT_EQ(3u, enabled);
  // An interface the control lacks still reads as safe.
  supported = enabled = 0;
  EXPECT_EQ(E_NOINTERFACE,
            safety->GetInterfaceSafetyOptions(IID_IClassFactory, &supported, &enabled));
  EXPECT_EQ(3u, supported);
  EXPECT_EQ(3u, enabled);
  // A null output pointer fails with E_POINTER.
  EXPECT_EQ(E_POINTER, safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled));

  struct Case {
    const IID* riid;
    DWORD mask;
    DWORD enabled;
    HRESULT hr;
  };
  // A set passes only when every bit in the mask is supported and turned on in enabled; bits of
  // enabled outside the mask are ignored. Examples: mask 2 with enabled 3 passes, mask 3 with
  // enabled 1 fails because bit 2 would be turned off, and mask 4 fails as an unsupported bit.
  const std::vector<Case> cases = {
      {&IID_IDispatch, 1, 1, S_OK},
      {&IID_IDispatch, 3, 3, S_OK},
      {&IID_IDispatch, 2, 3, S_OK},
      {&IID_IDispatch, 0, 0, S_OK},
      {&IID_IDispatch, 1, 0, E_FAIL},
      {&IID_IDispatch, 3, 1, E_FAIL},
      {&IID_IDispatch, 4, 4, E_FAIL},
      {&IID_IPersistPropertyBag, 3, 3, S_OK},
      {&IID_IClassFactory, 1, 1, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hr, safety->SetInterfaceSafetyOptions(*c.riid, c.mask, c.enabled))
        << "mask " << c.mask << " enabled " << c.enabled;
  }
}

TEST_F(ControlObjectTest, ClassInformation) {
  ComPtr<IProvideClassInfo2> info;
  ASSERT_EQ(S_OK, control_->QueryInterface(IID_IProvideClassInfo2, info.putVoid()));
  GUID events = GUID_NULL;
  // The default source dispatch id must be the event interface, and GetClassInfo must describe the
  // coclass of the control's class id.
  ASSERT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events));
  EXPECT_TRUE(IsEqualGUID(kEventsId, events));
  ComPtr<ITypeInfo> control;
  ASSERT_EQ(S_OK, info->GetClassInfo(control.put()));
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(S_OK, control->GetTypeAttr(&attributes));
  EXPECT_TRUE(IsEqualGUID(kControlClassId, attributes->guid));
  control->ReleaseTypeAttr(attributes);
}

TEST_F(ControlObjectTest, PropertyBagCarriesDoMain) {
  ComPtr<IPersistPropertyBag> persist;
  ASSERT_EQ(S_OK, control_->QueryInterface(IID_IPersistPropertyBag, persist.putVoid()));
  CLSID classId = GUID_NULL;
  ASSERT_EQ(S_OK, persist->GetClassID(&classId));
  EXPECT_TRUE(IsEqualGUID(kControlClassId, classId));

  PropertyBag page;
  page.setText(L"DoMain", L"example.com");
  // Load copies DoMain from the bag into the property that getDomain reads back.
  ASSERT_EQ(S_OK, persist->Load(&page, nullptr));
  EXPECT_EQ(L"example.com", getDomain().text);

  PropertyBag saved;
  // Save with both flags TRUE must write _Version as a VT_I4 and DoMain as a BSTR.
  ASSERT_EQ(S_OK, persist->Save(&saved, TRUE, TRUE));
  const VARIANT* version = saved.find(L"_Version");
  ASSERT_TRUE(version);
  EXPECT_EQ(VT_I4, V_VT(version));
  EXPECT_EQ(0x00010000, V_I4(version));
  const VARIANT* domain = saved.find(L"DoMain");
  ASSERT_TRUE(domain);
  ASSERT_EQ(VT_BSTR, V_VT(domain));
  EXPECT_EQ(std::wstring(L"example.com"), V_BSTR(domain));

  // A page without the param element leaves DoMain empty.
  PropertyBag bare;
  // Loading a bag without DoMain clears the value left by the previous Load instead of keeping it.
  ASSERT_EQ(S_OK, persist->Load(&bare, nullptr));
  EXPECT_EQ(L"", getDomain().text);

  // The NPAPI plug-in's QuietNotices param is accepted and ignored: the control shows no boxes.
  PropertyBag quiet;
  quiet.setText(L"DoMain", L"quiet.example.com");
  quiet.setText(L"QuietNotices", L"true");
  ASSERT_EQ(S_OK, persist->Load(&quiet, nullptr));
  EXPECT_EQ(L"quiet.example.com", getDomain().text);
  PropertyBag savedAgain;
  ASSERT_EQ(S_OK, persist->Save(&savedAgain, TRUE, TRUE));
  // The accepted QuietNotices param is not written back by Save.
  EXPECT_FALSE(savedAgain.find(L"QuietNotices"));
}

}  // namespace
}  // namespace ofc::ax
