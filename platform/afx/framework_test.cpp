// The framework over the layer: message-map dispatch and command routing,
// drawing-object ownership, temporary wrappers and the resource exception.
#include "afx/framework.h"

#include "backend/image_backend.h"
#include "layer/backend_host.h"
#include "layer/diagnostics.h"
#include "layer/module_resources.h"
#include "res/test_bytes.h"

#include <gtest/gtest.h>

namespace {

// Handlers append here in the order they run, and the tests compare the whole sequence.
std::vector<std::string> g_calls;

class CTestApp : public CWinApp {
 public:
  afx_msg void OnAppCommand() { g_calls.push_back("app 4321"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(4321, CTestApp::OnAppCommand)
END_MESSAGE_MAP()

CTestApp theTestApp;

class CBaseDlg : public CDialog {
 public:
  // The id must match the dialog resource that resources() builds.
  CBaseDlg() : CDialog(7) {}
  using CDialog::OnWndMsg;

 protected:
  afx_msg void OnBaseCommand() { g_calls.push_back("base 1234"); }
  afx_msg void OnPaint() {
    // CProbeDlg has its own WM_PAINT entry, which FindEntry meets first, so this text must not
    // show up in the expected calls.
    g_calls.push_back("base paint");
    CPaintDC dc(this);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
  ON_COMMAND(1234, CBaseDlg::OnBaseCommand)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CProbeDlg : public CBaseDlg {
 public:
  bool fail_paint = false;

 protected:
  BOOL OnInitDialog() override {
    g_calls.push_back("init");
    return TRUE;
  }
  afx_msg void OnPaint() {
    g_calls.push_back("derived paint");
    CPaintDC dc(this);
    CBrush brush(RGB(1, 2, 3));
    // The brush and the paint context already exist when this constructor throws, so unwinding has
    // to release both; the live counts in the test check that.
    if (fail_paint) CPen pen(PS_SOLID, 1, 0);
  }
  // Records nothing in g_calls; the test checks the returned value instead.
  afx_msg HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x77)); }
  void OnCancel() override {
    g_calls.push_back("cancel");
    CDialog::OnCancel();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeDlg, CBaseDlg)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

res::test::Bytes resources() {
  res::test::Bytes t;
  t.u16(1).u16(0xFFFF).u32(0).u32(0).u32(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU).u16(0);
  t.u16(0).u16(0).u16(40).u16(20).u16(0).u16(0).wstr("Probe");
  res::test::Bytes file = res::test::res_marker();
  file.append(res::test::res_entry(RT_DIALOG_ID, 7, 0x0409, t));
  return file;
}

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept in a member because the layer is given a span over these bytes, which must outlive
    // their use until TearDown resets it.
    res_ = resources();
    layer::set_module_resources(res_.span());
    layer::use_backend(std::make_unique<backend::ImageBackend>(backend::ImageBackend::Output::None, ""));
    g_calls.clear();
    ASSERT_TRUE(dlg_.Create(7));
    // Drops the paint that creation left pending, so a test sees "derived paint" only when it
    // calls paint().
    ValidateRect(dlg_.m_hWnd, nullptr);
  }
  void TearDown() override {
    // The window goes while its backend and resources are still installed.
    dlg_.DestroyWindow();
    layer::use_backend(nullptr);
    layer::set_module_resources({});
    // An injected failure that no creation used up must not reach the next test.
    layer::clear_injected_failures();
  }
  void paint() {
    // UpdateWindow sends WM_PAINT only when some area is invalid, hence the Invalidate first.
    dlg_.Invalidate();
    dlg_.UpdateWindow();
  }

  res::test::Bytes res_;
  CProbeDlg dlg_;
};

TEST_F(FrameworkTest, MessagesFindTheMostDerivedHandlerAndCommandsReachTheApp) {
  // Creation sent WM_INITDIALOG, and the paint was validated away in SetUp.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init"}));
  g_calls.clear();
  paint();
  dlg_.SendMessage(WM_COMMAND, 1234);  // in the base class's map
  // CDialog::OnCmdMsg finds no entry for 4321 in the dialog's maps and passes it to AfxGetApp(),
  // which is theTestApp.
  dlg_.SendMessage(WM_COMMAND, 4321);  // only the application has it
  // AfxDlgProc returns the handler's result for this message, not the handled flag, so the cursor
  // value arrives unchanged.
  EXPECT_EQ(dlg_.SendMessage(WM_QUERYDRAGICON), 0x77);
  // The IDCANCEL entry is in CDialog's map, but OnCancel is virtual, so the override in CProbeDlg
  // runs.
  dlg_.SendMessage(WM_CLOSE);          // the dialog manager makes it IDCANCEL
  EXPECT_EQ(g_calls, (std::vector<std::string>{"derived paint", "base 1234", "app 4321", "cancel"}));
}

TEST_F(FrameworkTest, AFailedCreationRaisesTheResourceExceptionAndLeaksNothing) {
  // Taken before anything is created, as the stock and layer objects may already count.
  const std::size_t objects = layer::live_drawing_objects();
  layer::inject_creation_failure(layer::ObjectKind::Pen);
  {
    CPaintDC dc(&dlg_);
    try {
      CPen pen(PS_SOLID, 1, 0);
      FAIL() << "no exception";
    } catch (CResourceException* e) {
      char text[64];
      EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
      e->Delete();  // preallocated: must survive this
    }
  }
  EXPECT_EQ(layer::live_drawing_objects(), objects);
  EXPECT_EQ(layer::live_device_contexts(), 0u);
  // Escaping a handler, it is reported and the failed paint is not repeated.
  dlg_.fail_paint = true;
  // This time the exception leaves OnPaint and is caught in AfxCallWndMsg, which has
  // ProcessWndProcException write the text to stderr.
  layer::inject_creation_failure(layer::ObjectKind::Pen);
  testing::internal::CaptureStderr();
  paint();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("A required resource was unavailable."), std::string::npos) << err;
  EXPECT_EQ(layer::live_drawing_objects(), objects);
  EXPECT_EQ(layer::live_device_contexts(), 0u);
  g_calls.clear();
  // No area is invalid any more, so this must not send another WM_PAINT.
  dlg_.UpdateWindow();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(FrameworkTest, WrappersDeleteWhatTheyOwnAndOnlyThat) {
  const std::size_t objects = layer::live_drawing_objects();
  {
    CPaintDC dc(&dlg_);
    CPen pen(PS_SOLID, 3, RGB(9, 9, 9));
    EXPECT_EQ(layer::live_drawing_objects(), objects + 1);
    // The context starts with the stock black pen, which no CPen owns, so the result is a
    // temporary wrapper.
    CPen* old = dc.SelectObject(&pen);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
    // Locals are destroyed in reverse order, pen before dc, so the old pen must be selected back
    // first.
    EXPECT_EQ(dc.SelectObject(old), &pen);  // an owned handle maps to its owner
    // The pointer in old is dead after this call.
    AfxDeleteTempObjects();                 // frees the wrapper, not the stock pen
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
    CFont font;
    // A null handle is refused and leaves the font empty, so DeleteObject has nothing to delete
    // and returns FALSE too.
    EXPECT_FALSE(font.Attach(nullptr));
    EXPECT_FALSE(font.DeleteObject());
  }
  EXPECT_EQ(layer::live_drawing_objects(), objects);
}

}  // namespace
