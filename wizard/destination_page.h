// The Destination page's directory browser: the drive list with free space, the container of
// subdirectories of BrowsePath, and the entry field that Next reads.
#pragma once

#include "os2_pm.h"

// Fills the drive list (the boot drive's row selected), sets up the directory list's columns,
// lists BrowsePath and resets the entry field to the previous installation's directory.
void InitialiseDestinationPage(HWND page);

// WM_CONTROL on the Destination page: a drive chosen or a directory row entered.
void DestinationControl(HWND page, USHORT id, USHORT notification, MPARAM mp2);
