// Resource ids of setup.exe: read by its resource script, its code and the checks of
// its artwork. The message dialog's and the hand cursor's ids are the skin's own.
#pragma once

#include "resources/common/skin_ids.h"

// The three packages setup carries (custom types INSTALLCONF, INSTALLDATA and EXE).
#define IDR_INSTALLCONF 198  // licence package, XML in GB2312
#define IDR_INSTALLDATA 199  // product payload, one ZIP archive
#define IDR_RUNTIME 227      // runtime redistributable

// The wizard window and its controls.
#define IDD_SETUP_WIZARD 102
#define IDC_WIZARD_MINIMISE 1000
#define IDC_WIZARD_CLOSE 1001
#define IDC_WIZARD_CANCEL 1002
#define IDC_WIZARD_INSTALL 1003
#define IDC_WIZARD_FINISH 1008
#define IDC_WIZARD_LAUNCH 1010
#define IDC_WIZARD_AGREE 1013
#define IDC_WIZARD_LICENCE 1014

// String table.
#define IDS_CANCEL_QUESTION 208   // "您确定要取消本次安装？"
#define IDS_DATA_FAILED 209       // "数据获取失败，程序安装中断！"
#define IDS_SETUP_RUNNING 212     // "安装程序已经运行！"

// The wizard's bitmaps.
#define IDB_WIZARD_BACKGROUND 221
#define IDB_TITLE_SEPARATOR 217
#define IDB_STEP_UNDERLINE 215
#define IDB_HEADING_RULE 216
#define IDB_PROGRESS_FILL 141
#define IDB_MINIMISE 139
#define IDB_MINIMISE_HOVER 131
#define IDB_CLOSE 136
#define IDB_CLOSE_HOVER 137
#define IDB_BUTTON 134
#define IDB_BUTTON_HOVER 133

// The application icon.
#define IDI_SETUP 128
