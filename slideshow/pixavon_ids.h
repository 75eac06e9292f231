// Resource and command ids of Pixavon.dll, read by its resource script, its code and
// its tests.
#pragma once

#define IDD_SHOW_PIC 5000        // the slideshow dialog
#define IDC_CLOSE_ICON 5002      // static control showing the close icon
#define IDC_PICTURE 5003         // static control the slides are drawn into
#define ID_SHOW_PREVIOUS 5000    // command: previous slide, by hand
#define ID_SHOW_NEXT 5001        // command: next slide, by hand
#define IDR_GDIPLUS_MANIFEST 3   // manifest binding GDI+ side by side (not used at load)
