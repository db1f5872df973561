// What each page does when it opens and when Next is pressed, one pair of functions per page;
// the page table puts them together with the page's template, layout and Back.
// An Open function returns the control that should have the focus (0: leave it where the dialog
// put it). A NextOn function stores the page's choices and either moves on or stays.
#pragma once

#include "os2_pm.h"

#include <atomic>

// Welcome and the licence: opening_pages.cpp.
HWND OpenWelcome(HWND page);
void NextOnWelcome(HWND page);
HWND OpenLicence(HWND page);
void NextOnLicence(HWND page);

// The update check, the newer version found and its download site: update_pages.cpp.
HWND OpenUpdateCheck(HWND page);
void NextOnUpdateCheck(HWND page);
HWND OpenNewerVersion(HWND page);
void NextOnNewerVersion(HWND page);
HWND OpenDownloadSite(HWND page);
void NextOnDownloadSite(HWND page);

// From Next on UpdateCheck that starts a check until the page has handled the check's end:
// the UpdateCheck page then shows its waiting state.
extern std::atomic<bool> AwaitingUpdateCheck;
bool UpdateCheckPageWaits();

// The installation's choices and the last page before it: choice_pages.cpp.
HWND OpenInstallType(HWND page);
void NextOnInstallType(HWND page);
HWND OpenDestination(HWND page);
void NextOnDestination(HWND page);
HWND OpenDriverOptions(HWND page);
void NextOnDriverOptions(HWND page);
HWND OpenReady(HWND page);
void NextOnReady(HWND page);

// The installation and its end: installation_pages.cpp.
HWND OpenProgress(HWND page);
void NextOnProgress(HWND page);
HWND OpenCompletion(HWND page);
void NextOnCompletion(HWND page);
