#pragma once

#include "framework/App.h"

// The uninstaller: its one dialog, run modally.
class CTarnwickUnInstallerApp : public CWinAppEx {
public:
    BOOL InitInstance() override;
};
