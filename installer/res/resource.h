// Identifiers of the installer's resources and controls.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_INSTALLER_DIALOG 102
#define IDR_MAINFRAME 128

// Installer dialog controls.
#define IDC_INSTALL 1000
#define IDC_INSTALL_ROOT 1002
#define IDC_CHANGE_FOLDER 1004
#define IDC_LINES 1005

// The About item of the window menu.
#define IDM_ABOUTBOX 0x0010
