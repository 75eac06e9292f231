// CStatic2: the close icon's static control, which knows whether the pointer is over it.
#pragma once

#include "framework/Controls.h"

class CStatic2 : public CStatic {
public:
    bool m_bHover = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
