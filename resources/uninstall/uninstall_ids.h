// Resource ids of the uninstaller, for its resource script, its code, the script that
// draws its artwork and the checks of it. The message dialog's ids (103, 130, 149-158,
// 1021/1022) are the skin's.
#pragma once

#define IDD_UNINSTALL_DIALOG 102

#define IDI_UNINSTALL_FILE 128
#define IDI_UNINSTALL_WINDOW 143

#define IDB_UNINSTALL_BACKGROUND 166
#define IDB_UNINSTALL_DIVIDER 163
#define IDB_UNINSTALL_MIN 142
#define IDB_UNINSTALL_MIN_HOVER 133
#define IDB_UNINSTALL_CLOSE 139
#define IDB_UNINSTALL_CLOSE_HOVER 140
#define IDB_UNINSTALL_BUTTON 136
#define IDB_UNINSTALL_BUTTON_HOVER 135
#define IDB_UNINSTALL_STEP_UNDERLINE 162
#define IDB_UNINSTALL_STATUS_RULE 161
#define IDB_UNINSTALL_PROGRESS 145

// Commands of the main window's buttons.
#define IDC_UNINSTALL_MIN 1000
#define IDC_UNINSTALL_CLOSE 1001
#define IDC_UNINSTALL_CANCEL 1004
#define IDC_UNINSTALL_FINISH 1017
