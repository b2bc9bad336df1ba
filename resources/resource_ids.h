// Identifiers of Zelvor's resources and of the controls in its dialog templates.
// Included by zelvor.rc and by the window code, so only #define lines belong here.
#pragma once

// Dialog templates
#define IDD_ABOUT_BOX 100
#define IDD_MAIN_WINDOW 102

// Strings
#define IDS_ABOUT_MENU_ITEM 101

// Pictures
#define IDB_BANNER 131
#define IDI_APP_ICON 135

// System-menu command that opens the About box (a multiple of 16, as the
// system's own commands are)
#define IDM_ABOUT_COMMAND 0x0010

// Controls of the main window
#define IDC_EXIT 1000
#define IDC_PROCESS 1002
#define IDC_ARCHIVE_VALUE 1003
#define IDC_FILE_CAPTION 1004
#define IDC_FILE_VALUE 1005
#define IDC_ABOUT 1006
#define IDC_BANNER 1007
#define IDC_PROCESS_GROUP 1008
#define IDC_ARCHIVE_CAPTION 1009

// Static controls that nothing addresses
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
