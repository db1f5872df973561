// The wizard's pages in flow order, each named by its dialog template id minus the first page's.
#pragma once

#include "installer_ids.h"
#include "os2_pm.h"

enum WizardPage : int {
    Welcome = DLG_WELCOME - DLG_FIRST_PAGE,
    Licence = DLG_LICENCE - DLG_FIRST_PAGE,
    UpdateCheck = DLG_UPDATE_CHECK - DLG_FIRST_PAGE,
    NewerVersion = DLG_NEWER_VERSION - DLG_FIRST_PAGE,
    DownloadSite = DLG_DOWNLOAD_SITE - DLG_FIRST_PAGE,
    InstallType = DLG_INSTALL_TYPE - DLG_FIRST_PAGE,
    Destination = DLG_DESTINATION - DLG_FIRST_PAGE,
    DriverOptions = DLG_DRIVER_OPTIONS - DLG_FIRST_PAGE,
    Ready = DLG_READY - DLG_FIRST_PAGE,
    Progress = DLG_PROGRESS - DLG_FIRST_PAGE,
    Completion = DLG_COMPLETION - DLG_FIRST_PAGE,
};

constexpr ULONG TemplateOf(WizardPage page) {
    return DLG_FIRST_PAGE + static_cast<ULONG>(page);
}
