// The framework: dialogs from a template, their results, modeless ends,
// controls bound by id and the messages their parent hands back to them.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Module.h"

namespace {

// The probe dialog's template; the tests find its window by the title "Probe".
const UINT kProbeTemplate = 400;
// A private message the dialog posts to itself to end with the value carried in wParam.
const UINT WM_END_WITH = WM_APP + 1;

class CountingButton : public CButton {
public:
    int drawn = 0;

protected:
    // Only counts the calls; the test waits for a count above 0 as proof that the owner-draw
    // request reached this object.
    void DrawItem(LPDRAWITEMSTRUCT) override { ++drawn; }
};

class BrushStatic : public CStatic {
public:
    // Each object makes its own brush and deletes it in its destructor, so the test can tell this
    // brush apart from any other.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ~BrushStatic() override { DeleteObject(brush); }

protected:
    // Answers only WM_CTLCOLORSTATIC, with TRUE and this object's brush in *result; every other
    // message goes to the base class.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message != WM_CTLCOLORSTATIC) return CStatic::OnChildNotify(message, wParam, lParam, result);
        *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
};

class ProbeDlg : public CDialog {
public:
    ProbeDlg() : CDialog(kProbeTemplate) {}
    bool initialised = false;
    int endWith = 0;  // when not 0, the dialog ends itself with it once shown
    CountingButton m_btnOwnerDrawn;
    BrushStatic m_label;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        // Binding items 401 and 402 to their objects is what lets the dialog hand their
        // notifications back to them.
        DDX_Control(pDX, 401, m_btnOwnerDrawn);
        DDX_Control(pDX, 402, m_label);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        initialised = true;
        // Posted rather than handled here, so EndDialog runs from the message loop after
        // initialisation has returned.
        if (endWith) PostMessage(WM_END_WITH, static_cast<WPARAM>(endWith));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_END_WITH:
            EndDialog(static_cast<int>(wParam));
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

TEST(Dialog, EndDialogResultReachesDoModal) {
    ProbeDlg dialog;
    dialog.endWith = 7;
    EXPECT_EQ(7, dialog.DoModal());
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(nullptr, dialog.m_hWnd);
    EXPECT_EQ(nullptr, dialog.m_btnOwnerDrawn.m_hWnd);  // the control's window went with the dialog
}

// No template has id 4321, so DoModal fails and returns -1.
TEST(Dialog, MissingTemplateGivesMinusOne) {
    CDialog dialog(4321);
    EXPECT_EQ(-1, dialog.DoModal());
}

struct KeyCase {
    WORD key;
    INT_PTR result;
};

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EnterAndEscapeEndTheModalLoop) {
    ProbeDlg dialog;
    HWND hwnd = nullptr;
    TimerScript script({[&] {
                            hwnd = FindThreadWindow(L"Probe");
                            return hwnd != nullptr;
                        },
                        [&] {
                            SetForegroundWindow(hwnd);
                            PressKey(GetParam().key);
                            return true;
                        }});
    // Ends the dialog with -2, a result no key case expects, so a stuck script makes the
    // comparison fail instead of hanging DoModal.
    script.onTimeout = [&] { dialog.EndDialog(-2); };
    EXPECT_EQ(GetParam().result, dialog.DoModal());
    EXPECT_FALSE(script.timedOut()) << "stuck at step " << script.failedStep();
}

// Enter must end the dialog with IDOK, and Escape with IDCANCEL.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys, ::testing::Values(KeyCase{VK_RETURN, IDOK}, KeyCase{VK_ESCAPE, IDCANCEL}));

TEST(Dialog, BoundControlsGetTheirReflectedMessages) {
    ProbeDlg dialog;
    LRESULT boundColour = 0, unboundColour = 0;
    CStatic other;
    TimerScript script({[&] { return dialog.m_hWnd && IsWindowVisible(dialog.m_hWnd); },
                        [&] { return dialog.m_btnOwnerDrawn.drawn > 0; },
                        [&] {
                            HDC dc = GetDC(dialog.m_label.m_hWnd);
                            // Sent to the parent with the bound label as lParam; the parent should
                            // hand the message back to the label, whose brush comes back as the
                            // result.
                            boundColour = SendMessageW(dialog.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(dialog.m_label.m_hWnd));
                            RECT rect{0, 0, 10, 10};
                            other.Create(L"x", WS_CHILD, rect, &dialog, 403);
                            // Once unsubclassed, item 403 has no object, so the parent's answer
                            // for it must not be the label's brush.
                            other.UnsubclassWindow();  // a control without an object
                            unboundColour = SendMessageW(dialog.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(dialog.GetDlgItem(403)));
                            ReleaseDC(dialog.m_label.m_hWnd, dc);
                            dialog.EndDialog(IDOK);
                            return true;
                        }});
    script.onTimeout = [&] { dialog.EndDialog(-2); };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(script.timedOut()) << "stuck at step " << script.failedStep();
    EXPECT_EQ(reinterpret_cast<LRESULT>(dialog.m_label.brush), boundColour);
    EXPECT_NE(reinterpret_cast<LRESULT>(dialog.m_label.brush), unboundColour);
}

class SelfDeletingDlg : public CDialog {
public:
    explicit SelfDeletingDlg(bool* deleted) : CDialog(kProbeTemplate), m_deleted(deleted) {}
    // Writes to a flag owned by the test, which outlives the object and lets the test see the
    // deletion.
    ~SelfDeletingDlg() override { *m_deleted = true; }

protected:
    void PostNcDestroy() override { delete this; }

private:
    bool* m_deleted;
};

TEST(Dialog, ModelessDialogDeletesItselfWhenItsWindowGoes) {
    bool deleted = false;
    auto* dialog = new SelfDeletingDlg(&deleted);
    ASSERT_TRUE(dialog->Create(kProbeTemplate));
    HWND hwnd = dialog->m_hWnd;
    // The handle maps back to the very object that created it.
    EXPECT_EQ(dialog, CWnd::FromHandle(hwnd));
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    // The key press goes to the foreground window, so the test waits until the dialog is
    // foreground.
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd; }));
    PressKey(VK_ESCAPE);  // through the modeless dialog's keyboard handling to OnCancel
    ASSERT_TRUE(PumpUntil([&] { return deleted; }));
    EXPECT_FALSE(IsWindow(hwnd));
}

// Destroys its own window from inside a handler, then still uses the object there.
class DestroyInHandlerDlg : public CDialog {
public:
    DestroyInHandlerDlg(bool* deleted, bool* deletedTooEarly)
        : CDialog(kProbeTemplate), m_deleted(deleted), m_deletedTooEarly(deletedTooEarly) {}
    ~DestroyInHandlerDlg() override {
        *m_deleted = true;
        *m_deletedTooEarly = m_bInHandler;
    }
    static const UINT WM_DESTROY_SELF = WM_APP + 7;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DESTROY_SELF) {
            // The flag is raised only while DestroyWindow runs, so a destructor that runs inside
            // that call records it as too early.
            m_bInHandler = true;
            DestroyWindow();
            // A write to a member after the window is gone; it needs the object to still exist.
            m_nAfter = 1;  // the object must still be there
            m_bInHandler = false;
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { delete this; }

private:
    bool* m_deleted;
    bool* m_deletedTooEarly;
    bool m_bInHandler = false;
    int m_nAfter = 0;
};

TEST(Dialog, SelfDeletionWaitsForTheHandlerThatDestroyedTheWindow) {
    // tooEarly starts true, so the test passes only when the destructor runs and writes false.
    bool deleted = false, tooEarly = true;
    auto* dialog = new DestroyInHandlerDlg(&deleted, &tooEarly);
    ASSERT_TRUE(dialog->Create(kProbeTemplate));
    HWND hwnd = dialog->m_hWnd;
    // SendMessageW returns only after the handler has finished, so by then the window must be gone
    // and the object deleted.
    SendMessageW(hwnd, DestroyInHandlerDlg::WM_DESTROY_SELF, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(tooEarly) << "deleted while its handler still ran";
}

class ModelessMainApp : public CWinApp {
public:
    bool deleted = false;
    BOOL InitInstance() override {
        auto* dialog = new SelfDeletingDlg(&deleted);
        if (!dialog->Create(kProbeTemplate)) return FALSE;
        m_pMainWnd = dialog;
        // The posted WM_CLOSE is what ends the main window, and with it the message loop WinMain
        // runs.
        dialog->PostMessage(WM_CLOSE);
        return TRUE;
    }
};

TEST(WinApp, MessageLoopEndsWithTheMainWindow) {
    ModelessMainApp app;
    EXPECT_EQ(&app, AfxGetApp());
    EXPECT_EQ(0, app.WinMain(GetModuleHandleW(nullptr), SW_SHOW));
    EXPECT_TRUE(app.deleted);
    // The app clears its main-window pointer once that window has deleted itself.
    EXPECT_EQ(nullptr, app.m_pMainWnd);
}

class ExitCodeApp : public CWinAppEx {
public:
    BOOL InitInstance() override {
        m_nExitCode = 5;
        // Failing initialisation makes WinMain return m_nExitCode, 5 here.
        return FALSE;
    }
};

TEST(WinApp, FailedInitialisationEndsWithTheExitCode) {
    ExitCodeApp app;
    EXPECT_EQ(5, app.WinMain(GetModuleHandleW(nullptr), SW_SHOW));
}

TEST(ResourceHandle, ScopedSwitchRestoresThePreviousModule) {
    HINSTANCE own = AfxGetResourceHandle();
    EXPECT_EQ(ThisModule(), own);
    // Any other loaded module serves; kernel32.dll is always loaded.
    HMODULE other = GetModuleHandleW(L"kernel32.dll");
    {
        ScopedResourceHandle outer(other);
        EXPECT_EQ(other, AfxGetResourceHandle());
        {
            // Scopes nest: each one restores the handle that was current when it began, innermost
            // first.
            ScopedResourceHandle inner(own);
            EXPECT_EQ(own, AfxGetResourceHandle());
        }
        EXPECT_EQ(other, AfxGetResourceHandle());
    }
    EXPECT_EQ(own, AfxGetResourceHandle());
}

// A library switches the module on its host's thread while other threads keep theirs.
TEST(ResourceHandle, SwitchBelongsToTheCallingThread) {
    struct Seen {
        HINSTANCE before = nullptr, during = nullptr;
        // Manual-reset events for a two-way handshake: the thread signals once it has switched,
        // and then waits until the main thread has checked.
        HANDLE switched = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE checked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } seen;
    HMODULE other = GetModuleHandleW(L"kernel32.dll");
    HMODULE third = GetModuleHandleW(L"user32.dll");
    // Switched before the thread starts, so seen.before shows whether a new thread inherits the
    // switch.
    ScopedResourceHandle mine(other);
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* param) -> DWORD {
            auto* s = static_cast<Seen*>(param);
            s->before = AfxGetResourceHandle();
            ScopedResourceHandle theirs(GetModuleHandleW(L"user32.dll"));
            s->during = AfxGetResourceHandle();
            SetEvent(s->switched);
            // Keeps the thread's switch alive until the main thread has read its own handle.
            WaitForSingleObject(s->checked, 5000);
            return 0;
        },
        &seen, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(seen.switched, 5000));
    EXPECT_EQ(other, AfxGetResourceHandle()) << "another thread's switch reached this one";
    SetEvent(seen.checked);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    CloseHandle(seen.switched);
    CloseHandle(seen.checked);
    EXPECT_EQ(ThisModule(), seen.before) << "a new thread starts with this module";
    EXPECT_EQ(third, seen.during);
    EXPECT_EQ(other, AfxGetResourceHandle());
}

}  // namespace
