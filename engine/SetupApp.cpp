// The setup program's entry. For now it only builds the install state, which
// derives and creates the install folder.
#include "engine/TarnwickInstallerDlg.h"
#include "framework/App.h"

class CTarnwickInstallerApp : public CWinAppEx {
public:
    BOOL InitInstance() override {
        CTarnwickInstallerDlg state;
        return FALSE;
    }
};

CTarnwickInstallerApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    return theApp.WinMain(instance, showCommand);
}
