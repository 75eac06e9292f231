// Pixavon.dll: the product's introduction slides. One export, showWindow.
#pragma once

#include <stdint.h>

#include "framework/App.h"

// The library's application object: its name is the caption of the library's boxes.
class CPixavonApp : public CWinApp {};

extern "C" {
// Shows the slideshow window, modeless, on the caller's thread and returns 0 at once;
// the window lives on the caller's message loop and deletes itself when it is closed.
__declspec(dllexport) int32_t __cdecl showWindow();
}
