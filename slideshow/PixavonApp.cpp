#include "slideshow/PixavonApp.h"

#include <new>

#include "framework/Module.h"
#include "slideshow/RealShowPicDlg.h"
#include "slideshow/pixavon_ids.h"

CPixavonApp theApp;

int32_t __cdecl showWindow() {
    // The host's thread takes its dialog template from this library for the call.
    ScopedResourceHandle resources(ThisModule());
    RealShowPicDlg* dialog = new (std::nothrow) RealShowPicDlg();
    if (!dialog) return 0;
    if (!dialog->Create(IDD_SHOW_PIC)) {
        delete dialog;
        return 0;
    }
    // With nothing to show the window is not left behind, empty, after the message.
    if (dialog->NothingToShow())
        dialog->CloseWithoutPictures();
    else
        dialog->ShowWindow(SW_SHOW);
    return 0;
}
