// The built control as an OLE container embeds it: client site first, DoMain from a property
// bag, in-place activation in a real window (whose creation resets the update state and, with
// a DoMain, stamps the domain), drawing, stream persistence and the event connection point.
// The control keeps the prefix user's real store folder: the suite prepares it and removes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <olectl.h>
#include <shlobj.h>
#include <sqlite3.h>

#include <commctrl.h>
#include <shlguid.h>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "activex/com_identity.h"
#include "activex_test_support.h"
#include "ofcache/drivers/activex/page_objects.h"
#include "store/prepared_database.h"

namespace ofc::ax {
namespace {

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// The first call measures with -1, which counts the terminating NUL; the second fills the buffer;
// the resize drops that NUL. For L"ab", bytes is 3 and the result is "ab".
std::string utf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), bytes, nullptr, nullptr);
  result.resize(static_cast<size_t>(bytes) - 1);
  return result;
}

// A container's site: the host window and the control's place in it.
class Site final : public IOleClientSite, public IOleInPlaceSite {
 public:
  // The window is the one GetWindow hands the control as its parent.
  explicit Site(HWND window) : window_(window) {}
  // IOleWindow is answered by the IOleInPlaceSite base, which derives from it; the two bases give
  // different pointers for the same object.
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *object = static_cast<IOleClientSite*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
      *object = static_cast<IOleInPlaceSite*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // Fixed counts: the site lives on the test's stack, and COM references never free it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    *moniker = nullptr;
    return E_NOTIMPL;
  }
  // No container is offered, so the control gets no IOleContainer.
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = window_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  // Counted so a test can see that a second activating verb makes no second activation.
  STDMETHODIMP OnInPlaceActivate() override {
    ++activations;
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // No frame or document window is offered; position and clip are both kPlace, which sizes the
  // control's window.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
    *frame = nullptr;
    *document = nullptr;
    *position = kPlace;
    *clip = kPlace;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  // Counted so Close can be shown to deactivate in place exactly once.
  STDMETHODIMP OnInPlaceDeactivate() override {
    ++deactivations;
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // Left 10, top 10, right 110, bottom 60: a 100 by 50 client area, which the activation test
  // checks.
  static constexpr RECT kPlace = {10, 10, 110, 60};
  int activations = 0;
  int deactivations = 0;

 private:
  HWND window_;
};

// What a person sees of a property frame that this process shows, read from another thread
// while the frame is modal, and the frame then closed with its Cancel button.
struct SeenFrame {
  // The frame found; null if none showed before the watch ended.
  HWND frame = nullptr;
  std::wstring caption;
  // Title of the tab control's first tab.
  std::wstring tab;
  // Text of the first Static child that has any text.
  std::wstring pageText;
};

// Text beyond 511 characters is cut off; a zero or failing length gives an empty string.
std::wstring windowText(HWND window) {
  wchar_t text[512] = {};
  const int length = GetWindowTextW(window, text, 512);
  return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

std::wstring className(HWND window) {
  wchar_t name[64] = {};
  const int length = GetClassNameW(window, name, 64);
  return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

// Windows of other processes, hidden windows and non-dialog classes are skipped. The first match
// is written through the LPARAM, and returning FALSE stops the enumeration.
BOOL CALLBACK findFrame(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
      className(window) != L"#32770") {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Returns TRUE for every child so all are visited. pageText is taken only while it is still empty,
// so an empty Static does not block a later one with text.
BOOL CALLBACK readFrameChild(HWND child, LPARAM seen) {
  auto& frame = *reinterpret_cast<SeenFrame*>(seen);
  const std::wstring kind = className(child);
  if (kind == WC_TABCONTROLW && TabCtrl_GetItemCount(child) > 0) {
    wchar_t title[128] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 128;
    if (SendMessageW(child, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) frame.tab = title;
  } else if (kind == L"Static" && frame.pageText.empty()) {
    frame.pageText = windowText(child);
  }
  return TRUE;
}

// Watches until `done`: the first frame found is read and closed.
void watchForFrame(const std::atomic<bool>& done, SeenFrame& seen) {
  // Polls every 20 ms until the main thread sets done after the verb returns. The BM_CLICK on
  // Cancel ends the modal frame, which lets the verb return.
  while (!done) {
    HWND frame = nullptr;
    EnumWindows(findFrame, reinterpret_cast<LPARAM>(&frame));
    if (frame) {
      seen.frame = frame;
      seen.caption = windowText(frame);
      EnumChildWindows(frame, readFrameChild, reinterpret_cast<LPARAM>(&seen));
      SendMessageW(GetDlgItem(frame, IDCANCEL), BM_CLICK, 0, 0);
      return;
    }
    Sleep(20);
  }
}

// The store folder is the prefix user's real application-data folder, so every test starts from a
// freshly written prepared database and an ini with status 3. TearDown deletes them.
class ControlActivationTest : public ::testing::Test {
 protected:
  // One container window for the suite: destroying a shown top-level window costs Wine seconds.
  static void SetUpTestSuite() {
    // OLE is initialised once for the suite, before any window or control exists.
    OleInitialize(nullptr);
    host_ = CreateWindowExW(0, L"STATIC", L"container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                            200, nullptr, nullptr, nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    if (host_) DestroyWindow(host_);
    OleUninitialize();
  }

  // SetUp runs before each test.
  void SetUp() override {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData));
    store_ = std::wstring(appData) + L"\\Quorvane\\Plugin";
    // A store folder left by an earlier run is accepted: ERROR_ALREADY_EXISTS counts as success.
    const int created = SHCreateDirectoryExW(nullptr, store_.c_str(), nullptr);
    ASSERT_TRUE(created == ERROR_SUCCESS || created == ERROR_ALREADY_EXISTS) << created;
    std::string error;
    // Any old database is removed first, so each test sees only the freshly prepared one.
    DeleteFileW((store_ + L"\\ofcache.db").c_str());
    ASSERT_TRUE(writePreparedDatabase(utf8(store_ + L"\\ofcache.db"), error)) << error;
    // A nonzero starting state lets tests see window creation reset it to 0.
    setStatus(L"3");

    // LOAD_WITH_ALTERED_SEARCH_PATH makes the library's dependencies resolve from its own folder.
    module_ = LoadLibraryExW(controlFile().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_TRUE(module_);
    // The cast through void* converts the FARPROC to the DllGetClassObject signature.
    getClassObject_ = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    ASSERT_EQ(S_OK, getClassObject_(kControlClassId, IID_IClassFactory, factory_.putVoid()));
    host_ = CreateWindowExW(0, L"STATIC", L"container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                            200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host_);
  }
  void TearDown() override {
    // The factory is released first, so the test holds no object of the library when
    // DllCanUnloadNow is asked.
    factory_.reset();
    if (module_) {
      // The last control has gone, and its heartbeat with it: nothing may run in the library
      // once it is unloaded.
      auto canUnloadNow = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
          reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
      EXPECT_EQ(S_OK, canUnloadNow());
      FreeLibrary(module_);
    }
    // The journal is included in case SQLite left one behind. RemoveDirectoryW only succeeds once
    // the folder is empty.
    for (const wchar_t* file : {L"\\ofcache.db", L"\\ofcache.db-journal", L"\\ofcache.ini"}) {
      DeleteFileW((store_ + file).c_str());
    }
    RemoveDirectoryW(store_.c_str());
  }

  // Writes [webcontrols] status in the store's ofcache.ini.
  void setStatus(const wchar_t* status) {
    WritePrivateProfileStringW(L"webcontrols", L"status", status,
                               (store_ + L"\\ofcache.ini").c_str());
  }
  // -1 when the file or key is missing, which tells an absent value apart from a reset to 0.
  int status() {
    return static_cast<int>(
        GetPrivateProfileIntW(L"webcontrols", L"status", -1, (store_ + L"\\ofcache.ini").c_str()));
  }
  // Stamp rows of the domain, waiting up to `waitMs` for the heartbeat's first one.
  int stamps(const char* domain, DWORD waitMs) {
    // GetTickCount differences are unsigned, so the timeout holds across a counter wrap.
    const DWORD start = GetTickCount();
    for (;;) {
      sqlite3* db = nullptr;
      int rows = -1;
      // The file is reopened read-only each round, so each round sees what the heartbeat has
      // committed by then.
      if (sqlite3_open_v2(utf8(store_ + L"\\ofcache.db").c_str(), &db, SQLITE_OPEN_READONLY,
                          nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql =
            std::string("select count(*) from domain_stamp where domain='") + domain + "'";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
          rows = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
      }
      // The handle is closed even when opening failed, since SQLite can return one in that case.
      sqlite3_close(db);
      // With waitMs 0 there is exactly one look. rows stays -1 if the file could not be opened or
      // queried.
      if (rows > 0 || GetTickCount() - start >= waitMs) return rows;
      Sleep(50);
    }
  }

  // A control created as a container does it: site first, then the page's parameters.
  void embed(ComPtr<IOleObject>& control, Site& site, const wchar_t* domain) {
    // The order matters: the client site is set before the property bag is loaded, as a container
    // does it.
    ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_IOleObject, control.putVoid()));
    DWORD misc = 0;
    ASSERT_EQ(S_OK, control->GetMiscStatus(DVASPECT_CONTENT, &misc));
    // The misc-status bits are checked as one exact value.
    EXPECT_EQ(131473u, misc);
    ASSERT_EQ(S_OK, control->SetClientSite(&site));
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IPersistPropertyBag, persist.putVoid()));
    // The bag lives on this stack frame; a null domain leaves it empty, so Load finds no DoMain.
    PropertyBag page;
    if (domain) page.setText(L"DoMain", domain);
    ASSERT_EQ(S_OK, persist->Load(&page, nullptr));
  }

  std::wstring store_;
  HMODULE module_ = nullptr;
  GetClassObject getClassObject_ = nullptr;
  ComPtr<IClassFactory> factory_;
  // One host window shared by all tests; it is static so the suite hooks can reach it.
  static inline HWND host_ = nullptr;
};

TEST_F(ControlActivationTest, WindowCreationResetsTheStateAndStampsTheDomain) {
  Site site(host_);
  ComPtr<IOleObject> control;
  embed(control, site, L"stamped.example");
  // Before in-place activation there is no window, so no stamp and the state is still 3.
  EXPECT_EQ(0, stamps("stamped.example", 0)) << "nothing before the window exists";
  EXPECT_EQ(3, status());

  RECT place = Site::kPlace;
  // In-place activation creates the control's window as a child of host_, sized from kPlace.
  ASSERT_EQ(S_OK, control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host_, &place));
  EXPECT_EQ(1, site.activations);
  ComPtr<IOleInPlaceObject> inPlace;
  ASSERT_EQ(S_OK, control->QueryInterface(IID_IOleInPlaceObject, inPlace.putVoid()));
  HWND window = nullptr;
  ASSERT_EQ(S_OK, inPlace->GetWindow(&window));
  EXPECT_EQ(host_, GetParent(window));
  RECT client = {};
  GetClientRect(window, &client);
  // 110 - 10 and 60 - 10 give the 100 by 50 client area.
  EXPECT_EQ(100, client.right);
  EXPECT_EQ(50, client.bottom);
  EXPECT_EQ(0, status()) << "window creation resets the update state";
  // Up to 5 seconds are allowed for the heartbeat thread's first write.
  EXPECT_EQ(1, stamps("stamped.example", 5000)) << "the heartbeat stamps the domain at once";

  // Activating again creates no second window.
  ASSERT_EQ(S_OK, control->DoVerb(OLEIVERB_SHOW, nullptr, &site, 0, host_, &place));
  EXPECT_EQ(1, site.activations);

  // Close without saving must deactivate in place and destroy the window.
  ASSERT_EQ(S_OK, control->Close(OLECLOSE_NOSAVE));
  EXPECT_EQ(1, site.deactivations);
  EXPECT_FALSE(IsWindow(window));
  // The site is detached before the stack-owned Site goes out of scope.
  ASSERT_EQ(S_OK, control->SetClientSite(nullptr));
}

TEST_F(ControlActivationTest, WithoutDoMainNoDomainIsStamped) {
  Site site(host_);
  ComPtr<IOleObject> control;
  embed(control, site, nullptr);
  RECT place = Site::kPlace;
  ASSERT_EQ(S_OK, control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host_, &place));
  EXPECT_EQ(0, status()) << "every window creation resets the update state";
  // No row may appear under the empty domain within half a second.
  EXPECT_EQ(0, stamps("", 500));
  control->Close(OLECLOSE_NOSAVE);

  // A second control's window resets the state again.
  setStatus(L"5");
  ComPtr<IOleObject> second;
  embed(second, site, nullptr);
  ASSERT_EQ(S_OK, second->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, host_, &place));
  EXPECT_EQ(0, status());
  second->Close(OLECLOSE_NOSAVE);
  // Both controls drop the shared site before it leaves scope.
  second->SetClientSite(nullptr);
  control->SetClientSite(nullptr);
}

TEST_F(ControlActivationTest, DrawsTheWhiteRectangleWithItsEllipse) {
  ComPtr<IViewObject2> view;
  ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_IViewObject2, view.putVoid()));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // A 40 by 20 bitmap filled black: any white pixel must come from the control's drawing.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 40, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  const RECTL bounds = {0, 0, 40, 20};
  ASSERT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                             nullptr, 0));
  // The high byte of GetPixel is masked off before comparing colours.
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 0, 0) & 0xFFFFFF) << "the corner is white";
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 0, 10) & 0xFFFFFF) << "the ellipse touches the side";
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 20, 10) & 0xFFFFFF) << "its inside is white";
  // Only the content aspect is drawn; the icon aspect is refused.
  EXPECT_EQ(DV_E_DVASPECT, view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &bounds,
                                      nullptr, nullptr, 0));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(ControlActivationTest, StreamPersistenceKeepsVersionExtentAndDoMain) {
  ComPtr<IPersistStreamInit> first;
  ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_IPersistStreamInit, first.putVoid()));
  // A fresh control starts clean.
  ASSERT_EQ(S_OK, first->InitNew());
  EXPECT_EQ(S_FALSE, first->IsDirty());
  ComPtr<IDispatch> script;
  ASSERT_EQ(S_OK, first->QueryInterface(IID_IDispatch, script.putVoid()));
  VARIANT domain;
  VariantInit(&domain);
  V_VT(&domain) = VT_BSTR;
  V_BSTR(&domain) = SysAllocString(L"streamed.example");
  DISPID put = DISPID_PROPERTYPUT;
  // A property put needs DISPID_PROPERTYPUT as its one named argument.
  DISPPARAMS params = {&domain, &put, 1, 1};
  // Dispatch id 1 is written here with a text and read back from the reloaded control below.
  ASSERT_EQ(S_OK, script->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                                 nullptr));
  VariantClear(&domain);
  EXPECT_EQ(S_OK, first->IsDirty()) << "a DoMain write marks the control modified";
  ComPtr<IOleObject> sized;
  ASSERT_EQ(S_OK, first->QueryInterface(IID_IOleObject, sized.putVoid()));
  SIZEL extent = {1234, 567};
  ASSERT_EQ(S_OK, sized->SetExtent(DVASPECT_CONTENT, &extent));

  ComPtr<IStream> stream;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.put()));
  // Saving with fClearDirty TRUE leaves the control clean again.
  ASSERT_EQ(S_OK, first->Save(stream.get(), TRUE));
  EXPECT_EQ(S_FALSE, first->IsDirty());
  ULARGE_INTEGER written = {};
  const LARGE_INTEGER origin = {};
  // A zero move from the current position reports how many bytes Save wrote, which must equal
  // GetSizeMax.
  ASSERT_EQ(S_OK, stream->Seek(origin, STREAM_SEEK_CUR, &written));
  ULARGE_INTEGER most = {};
  ASSERT_EQ(S_OK, first->GetSizeMax(&most));
  EXPECT_EQ(most.QuadPart, written.QuadPart);

  ComPtr<IPersistStreamInit> second;
  ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_IPersistStreamInit, second.putVoid()));
  // The second control reads from the start of the same stream and must get back the extent and
  // the text.
  ASSERT_EQ(S_OK, stream->Seek(origin, STREAM_SEEK_SET, nullptr));
  ASSERT_EQ(S_OK, second->Load(stream.get()));
  ComPtr<IOleObject> loaded;
  ASSERT_EQ(S_OK, second->QueryInterface(IID_IOleObject, loaded.putVoid()));
  SIZEL read = {};
  ASSERT_EQ(S_OK, loaded->GetExtent(DVASPECT_CONTENT, &read));
  EXPECT_EQ(1234, read.cx);
  EXPECT_EQ(567, read.cy);
  ComPtr<IDispatch> secondScript;
  ASSERT_EQ(S_OK, second->QueryInterface(IID_IDispatch, secondScript.putVoid()));
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(S_OK, secondScript->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                       nullptr, nullptr));
  ASSERT_EQ(VT_BSTR, V_VT(&result));
  EXPECT_EQ(std::wstring(L"streamed.example"), V_BSTR(&result));
  VariantClear(&result);

  // A stream cut short, or one that claims an absurd length, is refused.
  const ULARGE_INTEGER shorter = {{static_cast<DWORD>(written.QuadPart - 2), 0}};
  // The stream is cut two bytes short of what Save wrote, so Load must fail.
  ASSERT_EQ(S_OK, stream->SetSize(shorter));
  ASSERT_EQ(S_OK, stream->Seek(origin, STREAM_SEEK_SET, nullptr));
  EXPECT_FALSE(SUCCEEDED(second->Load(stream.get())));
  // The first 16 bytes are overwritten with these words; Load must refuse them.
  const DWORD damaged[4] = {0x00010000, 1, 1, 0x7FFFFFFF};
  ASSERT_EQ(S_OK, stream->Seek(origin, STREAM_SEEK_SET, nullptr));
  ASSERT_EQ(S_OK, stream->Write(damaged, sizeof(damaged), nullptr));
  ASSERT_EQ(S_OK, stream->Seek(origin, STREAM_SEEK_SET, nullptr));
  EXPECT_FALSE(SUCCEEDED(second->Load(stream.get())));
}

TEST_F(ControlActivationTest, PropertyPageShowsItsDialog) {
  ComPtr<ISpecifyPropertyPages> control;
  ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_ISpecifyPropertyPages, control.putVoid()));
  CAUUID pages = {};
  // The page list is allocated by the control and freed by the caller with CoTaskMemFree.
  ASSERT_EQ(S_OK, control->GetPages(&pages));
  ASSERT_EQ(1u, pages.cElems);
  EXPECT_TRUE(IsEqualGUID(kPropertyPageClassId, pages.pElems[0]));
  CoTaskMemFree(pages.pElems);

  ComPtr<IClassFactory> pageFactory;
  ASSERT_EQ(S_OK, getClassObject_(kPropertyPageClassId, IID_IClassFactory, pageFactory.putVoid()));
  ComPtr<IPropertyPage> page;
  ASSERT_EQ(S_OK, pageFactory->CreateInstance(nullptr, IID_IPropertyPage, page.putVoid()));
  PROPPAGEINFO info = {};
  // The title string is the caller's to free.
  ASSERT_EQ(S_OK, page->GetPageInfo(&info));
  EXPECT_EQ(std::wstring(L"General"), info.pszTitle);
  EXPECT_GT(info.size.cx, info.size.cy) << "the dialog is 250 x 62 units";
  CoTaskMemFree(info.pszTitle);

  IUnknown* objects[] = {control.get()};
  ASSERT_EQ(S_OK, page->SetObjects(1, objects));
  const RECT place = {0, 0, info.size.cx, info.size.cy};
  // The page builds its dialog as a child of host_, where FindWindowExW looks for it.
  ASSERT_EQ(S_OK, page->Activate(host_, &place, FALSE));
  HWND dialog = FindWindowExW(host_, nullptr, L"#32770", nullptr);
  ASSERT_TRUE(dialog);
  wchar_t text[200] = {};
  GetWindowTextW(GetWindow(dialog, GW_CHILD), text, 200);
  // Only the first 20 characters of the first child's text are compared.
  EXPECT_EQ(0, wcsncmp(text, L"TODO: Place controls", 20)) << "the dialog's one static text";
  EXPECT_EQ(S_FALSE, page->IsPageDirty());
  // A clean page still accepts Apply.
  EXPECT_EQ(S_OK, page->Apply());
  ASSERT_EQ(S_OK, page->Deactivate());
  // Deactivate destroys the dialog window.
  EXPECT_FALSE(IsWindow(dialog));
}

// The Properties verb shows the control's page in the system's property frame and returns once
// the frame is closed. The page class is offered to the frame as registration would offer it.
// (Wine's frame takes no owner window, so the owner the verb passes is not seen here.)
TEST_F(ControlActivationTest, PropertiesVerbShowsThePageInTheFrame) {
  ComPtr<IClassFactory> pageFactory;
  ASSERT_EQ(S_OK, getClassObject_(kPropertyPageClassId, IID_IClassFactory, pageFactory.putVoid()));
  DWORD registration = 0;
  // Registering the page factory lets the frame create the page class by its id, as it would
  // through registration.
  ASSERT_EQ(S_OK, CoRegisterClassObject(kPropertyPageClassId, pageFactory.get(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &registration));
  ComPtr<IOleObject> control;
  ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_IOleObject, control.putVoid()));

  std::atomic<bool> done{false};
  SeenFrame seen;
  // The verb blocks while the modal frame is up, so a second thread reads and closes the frame.
  std::thread watcher(watchForFrame, std::cref(done), std::ref(seen));
  const HRESULT verb = control->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host_, nullptr);
  // The watcher stops polling once the verb has returned, found frame or not.
  done = true;
  watcher.join();
  EXPECT_EQ(S_OK, CoRevokeClassObject(registration));

  EXPECT_EQ(S_OK, verb);
  ASSERT_TRUE(seen.frame) << "no property frame was shown";
  EXPECT_FALSE(IsWindow(seen.frame)) << "the verb returned with its frame still open";
  // The frame caption must contain the control's type name.
  EXPECT_NE(std::wstring::npos, seen.caption.find(kControlTypeName)) << utf8(seen.caption);
  EXPECT_EQ(L"General", seen.tab);
  EXPECT_EQ(0, seen.pageText.compare(0, 20, L"TODO: Place controls")) << utf8(seen.pageText);
}

TEST_F(ControlActivationTest, EventConnectionPoint) {
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK,
            factory_->CreateInstance(nullptr, IID_IConnectionPointContainer, container.putVoid()));
  ComPtr<IConnectionPoint> point;
  // The events interface is the one connection point offered.
  ASSERT_EQ(S_OK, container->FindConnectionPoint(kEventsId, point.put()));
  IID id = IID_NULL;
  ASSERT_EQ(S_OK, point->GetConnectionInterface(&id));
  EXPECT_TRUE(IsEqualIID(kEventsId, id));
  ComPtr<IConnectionPoint> other;
  // An unknown interface gets no connection point.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_IDispatch, other.put()));
  // A cookie never handed out cannot be unadvised.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(42));
}

// What a script host hands a control it creates with new ActiveXObject: a site of its own, which
// offers the browser as a service when the script runs in a page.
class ScriptSite final : public IServiceProvider {
 public:
  // A null page means no browser at all; any other text, even an empty one, gets a browser object
  // for that page.
  explicit ScriptSite(const wchar_t* page) : browser_(page ? ofcNewPageBrowser(page) : nullptr) {}
  ~ScriptSite() {
    // The site holds the one reference it got and releases it when it goes.
    if (browser_) browser_->Release();
  }
  ScriptSite(const ScriptSite&) = delete;
  ScriptSite& operator=(const ScriptSite&) = delete;
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IServiceProvider) {
      *object = static_cast<IServiceProvider*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts, since the site lives on the test's stack.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // The output is nulled first, so every refusal leaves it null. Only SID_SWebBrowserApp is
  // served, and only when a browser exists.
  STDMETHODIMP QueryService(REFGUID service, REFIID riid, void** object) override {
    *object = nullptr;
    if (service != SID_SWebBrowserApp || !browser_) return E_NOINTERFACE;
    return browser_->QueryInterface(riid, object);
  }

 private:
  IUnknown* browser_;
};

// A member called by dispatch id with text and boolean arguments, in script order.
VARIANT callMember(IDispatch* control, DISPID member, std::vector<VARIANT> args) {
  // IDispatch takes arguments last-first, so the script-order list is reversed.
  std::reverse(args.begin(), args.end());
  // No named arguments: this is a plain method call.
  DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(S_OK, control->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                                  nullptr));
  // The arguments are freed after the call; the result belongs to the caller, who must clear any
  // BSTR in it.
  for (VARIANT& arg : args) VariantClear(&arg);
  return result;
}

// The VARIANT is not initialised, but both its type and value are set before use.
VARIANT textArgument(const wchar_t* text) {
  VARIANT value;
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocString(text);
  return value;
}

VARIANT booleanArgument(bool flag) {
  VARIANT value;
  V_VT(&value) = VT_BOOL;
  V_BOOL(&value) = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return value;
}

TEST_F(ControlActivationTest, ScriptCreatedControlsAskTheirSiteForThePage) {
  // Status 0 keeps the update state unchanged during these calls.
  setStatus(L"0");
  // Without a site-lock the control offers no IObjectWithSite, as before the lock existed.
  ComPtr<IObjectWithSite> unlocked;
  EXPECT_EQ(E_NOINTERFACE,
            factory_->CreateInstance(nullptr, IID_IObjectWithSite, unlocked.putVoid()));
  // An allow pattern in [sitelock] turns on the site-lock and with it IObjectWithSite.
  WritePrivateProfileStringW(L"sitelock", L"allow", L"*.example.com",
                             (store_ + L"\\ofcache.ini").c_str());
  struct Case {
    const wchar_t* page;  // null: the site offers no browser
    bool allowed;
    std::wstring lastErr;
  };
  // The first two pages are refused with the shown message; the allowed subdomain and the site
  // with no browser are served without one.
  const std::vector<Case> cases = {
      {L"https://evil.net/", false,
       L"当前网页（evil.net）不在允许使用本插件的站点之列，插件拒绝服务。"},
      {L"", false, L"无法取得当前网页的地址，插件拒绝服务。"},
      {L"https://app.example.com/", true, L""},
      {nullptr, true, L""},
  };
  // Each case gets a new control and a new site.
  for (const Case& c : cases) {
    const std::string label = c.page ? utf8(c.page) : "no browser";
    ScriptSite site(c.page);
    ComPtr<IObjectWithSite> withSite;
    ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_IObjectWithSite, withSite.putVoid()));
    ASSERT_EQ(S_OK, withSite->SetSite(&site));
    ComPtr<IDispatch> control;
    ASSERT_EQ(S_OK, withSite->QueryInterface(IID_IDispatch, control.putVoid()));
    // The first two calls return a boolean that must match c.allowed; the third returns text that
    // must equal c.lastErr.
    VARIANT ran = callMember(control.get(), 12, {textArgument(L"example.com")});
    VARIANT stored = callMember(control.get(), 2,
                                {textArgument(L"k"), textArgument(L"v"), booleanArgument(false)});
    VARIANT lastErr = callMember(control.get(), 15, {booleanArgument(true)});
    EXPECT_EQ(V_VT(&ran) == VT_BOOL && V_BOOL(&ran) != VARIANT_FALSE, c.allowed) << label;
    EXPECT_EQ(V_VT(&stored) == VT_BOOL && V_BOOL(&stored) != VARIANT_FALSE, c.allowed) << label;
    ASSERT_EQ(V_VT(&lastErr), VT_BSTR) << label;
    EXPECT_EQ(std::wstring(V_BSTR(&lastErr), SysStringLen(V_BSTR(&lastErr))), c.lastErr) << label;
    VariantClear(&lastErr);
    ComPtr<IServiceProvider> given;
    EXPECT_EQ(S_OK, withSite->GetSite(IID_IServiceProvider, given.putVoid()));
    // GetSite must hand back the very site that was set.
    EXPECT_EQ(given.get(), &site);
    // The site is detached before the stack-owned ScriptSite is destroyed.
    ASSERT_EQ(S_OK, withSite->SetSite(nullptr));
  }
}

}  // namespace
}  // namespace ofc::ax
