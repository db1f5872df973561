// The facts Back and Next decide on, and the moves that depend on them rather than on the page
// alone.
#pragma once

#include "installer_ids.h"
#include "wizard_page.h"

#include <optional>

struct NavigationFacts {
    bool ftpClientAvailable = false;
    bool checkForUpdates = true;
    bool checkEndedWithoutNewer = false;
    bool expressInstall = true;
    bool driverLoaded = false;
};

// Back on InstallType: to the last page of the update check the person saw.
std::optional<WizardPage> BackFromInstallType(const NavigationFacts& facts);

// Back on Ready: the way the person came, express or through the destination.
std::optional<WizardPage> BackFromReady(const NavigationFacts& facts);

// The page after an accepted licence.
WizardPage AfterLicence(const NavigationFacts& facts);

// The radio buttons of the download locations, top to bottom: location n is SiteRadios[n - 1].
inline constexpr ULONG SiteRadios[4] = {ID_CHOICE_1, ID_CHOICE_2, ID_CHOICE_3, ID_CHOICE_4};
