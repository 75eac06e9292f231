/*
 * Runs dialogs from resource templates on the system dialog manager. One static DialogProc serves
 * every dialog. It finds the CDialog object stored in DWLP_USER at WM_INITDIALOG and routes
 * messages through the virtual WindowProc. It then turns the result into what the dialog manager
 * expects. OnInitDialog fills the controls through DoDataExchange, and IDOK reads them back before
 * ending the dialog. Teardown runs through WM_NCDESTROY, and PostNcDestroy waits until no handler
 * of the dialog is still running.
 */
#include "framework/Dialog.h"

#include "framework/App.h"
#include "framework/Module.h"

namespace {
const ATOM kDialogClassAtom = 32770;

// Messages whose result a dialog procedure returns directly instead of through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}
}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control) {
    // A control already attached keeps its window, so repeated UpdateData calls do not subclass it
    // again.
    if (control.m_hWnd) return;
    control.SubclassWindow(::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC));
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hwnd = pDX->m_pDlgWnd->m_hWnd;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(IsDlgButtonChecked(hwnd, nIDC));
    else
        CheckDlgButton(hwnd, nIDC, static_cast<UINT>(value));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd), m_bModal(false), m_pHandled(nullptr), m_nDepth(0),
      m_bEndPending(false) {}

CDialog::~CDialog() {
    if (!m_hWnd) return;
    HWND hwnd = m_hWnd;
    // Read before Detach; a modal window is ended through EndDialog and the dialog manager, not
    // destroyed here.
    bool modeless = !m_bModal;
    Detach();
    if (modeless) ::DestroyWindow(hwnd);
}

bool CDialog::IsOurDialog(HWND hwnd) {
    // The procedure check tells this module's dialogs apart from other windows of the same class.
    return GetClassLongPtrW(hwnd, GCW_ATOM) == kDialogClassAtom &&
           reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC)) == &CDialog::DialogProc;
}

HWND CDialog::OwnerWindow() const {
    if (m_pParentWnd) return m_pParentWnd->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    // Falls back to the main window only when it is another live window, so a main dialog is never
    // its own owner.
    if (main && main != this && main->m_hWnd && IsWindow(main->m_hWnd)) return main->m_hWnd;
    return nullptr;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    // Set before DialogBoxParamW because EndDialog and the WM_NCDESTROY handling read it during
    // the call.
    m_bModal = true;
    INT_PTR result = DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), OwnerWindow(),
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    if (m_hWnd) return FALSE;
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_bModal = false;
    HWND hwnd = CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                                   m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &CDialog::DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

void CDialog::EndDialog(int result) {
    if (!m_hWnd) return;
    if (m_bModal)
        ::EndDialog(m_hWnd, result);
    else
        ::DestroyWindow(m_hWnd);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDOK:
                OnOK();
                return 0;
            case IDCANCEL:
                OnCancel();
                return 0;
            }
        }
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM) {
    // Only a message that falls through every handler reaches here, so DialogProc returns FALSE
    // and the dialog manager applies its default handling.
    if (m_pHandled) *m_pHandled = false;
    return 0;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        dialog->m_hWnd = hwnd;
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!dialog) return FALSE;  // messages before WM_INITDIALOG (WM_SETFONT)

    bool handled = true;
    // Saving the outer flag lets a handler send messages to its own dialog: each nested call gets
    // its own handled flag, restored afterwards.
    bool* outer = dialog->m_pHandled;
    dialog->m_pHandled = &handled;
    ++dialog->m_nDepth;
    LRESULT result = dialog->WindowProc(message, wParam, lParam);
    --dialog->m_nDepth;
    dialog->m_pHandled = outer;

    // The hwnd check skips a WM_NCDESTROY for a window the object is no longer attached to.
    if (message == WM_NCDESTROY && dialog->m_hWnd == hwnd) {
        bool modal = dialog->m_bModal;
        dialog->Detach();
        dialog->OnWindowGone(modal);
        // A handler that destroyed the window is still running further out: the object
        // may be deleted only once that call has returned.
        if (dialog->m_nDepth > 0)
            dialog->m_bEndPending = true;
        else
            dialog->PostNcDestroy();  // may delete the object
        return FALSE;
    }
    // Example: a modeless OK handler calls EndDialog, and DestroyWindow sends WM_NCDESTROY while
    // the WM_COMMAND call is still counted, so the depth above was 1 and the flag was set;
    // PostNcDestroy runs here once WM_COMMAND returns to depth 0.
    if (dialog->m_bEndPending && dialog->m_nDepth == 0) {
        dialog->m_bEndPending = false;
        dialog->PostNcDestroy();
        return FALSE;
    }
    if (!handled) return FALSE;
    if (ReturnsDirectly(message)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}
