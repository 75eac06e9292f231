#pragma once

#include "framework/App.h"

// The setup program: silent install with "-silent", otherwise the wizard.
class CTarnwickInstallerApp : public CWinAppEx {
public:
    BOOL InitInstance() override;
};
