// RealShowPicDlg: the slideshow window, a modeless dialog on its host's thread that
// switches pictures on a timer and by its arrows, and closes only from its close icon
// or the button area of the last picture. It deletes itself when its window is gone.
#pragma once

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "slideshow/Static2.h"

class SlideView;

class RealShowPicDlg : public CDialog {
public:
    // Reads the settings beside the library into the library-wide state.
    RealShowPicDlg();
    ~RealShowPicDlg() override;

    void ShowNext();
    void ShowPrevious();
    void ResumeArrows();

    // After OnInitDialog: true when there is no picture to show (the message was shown
    // and the caller's loop asked to quit).
    bool NothingToShow() const { return m_bNothingToShow; }
    // Destroys the window of a dialog with nothing to show; the object goes with it.
    void CloseWithoutPictures();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnLayoutTick();
    void OnSwitchTick();
    void OnMouseMove(POINT point);
    bool OnLeftButtonDown(POINT point);  // true when it closed the window
    void OnMouseLeave();
    bool OnSetCursor();
    void OnDestroy();
    void DrawIcons();
    void PaintNow();
    void SwitchByHand(bool next);
    void Animate(bool next);
    bool InButtonArea(POINT screenPoint, int grow) const;

    CStatic2 m_wndClose;
    CStatic m_picture;
    bool m_bCloseAllowed = false;
    bool m_bNothingToShow = false;
    SlideView* m_pView = nullptr;  // from OnInitDialog until the window goes
};
