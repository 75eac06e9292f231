// Resource ids of the skinned controls, for resource scripts and C++ alike.
#pragma once

#define IDD_MESSAGE_DIALOG 103

#define IDC_HAND_POINTER 130

// Message dialog of the setup program.
#define IDB_MSG_BACKGROUND 200
#define IDB_MSG_CLOSE_HOVER 201
#define IDB_MSG_CLOSE 202
#define IDB_MSG_ICON_NOTICE 203
#define IDB_MSG_BUTTON 204
#define IDB_MSG_BUTTON_HOVER 205
#define IDB_MSG_ICON_QUESTION 206
#define IDB_MSG_ICON_ERROR 207

// Message dialog of the uninstaller.
#define IDB_UNINSTALL_MSG_BUTTON 149
#define IDB_UNINSTALL_MSG_BUTTON_HOVER 150
#define IDB_UNINSTALL_MSG_BACKGROUND 151
#define IDB_UNINSTALL_MSG_CLOSE_HOVER 152
#define IDB_UNINSTALL_MSG_CLOSE 153
#define IDB_UNINSTALL_MSG_ICON_NOTICE 154
#define IDB_UNINSTALL_MSG_ICON_QUESTION 155
#define IDB_UNINSTALL_MSG_ICON_ERROR 158

// Commands of the message dialog's buttons.
#define IDC_MSG_CLOSE 1001
#define IDC_MSG_FIRST 1011
#define IDC_MSG_SECOND 1012
#define IDC_UNINSTALL_MSG_FIRST 1021
#define IDC_UNINSTALL_MSG_SECOND 1022
