// Where Back leads from each page, and the outcomes of Next that depend only on facts the
// wizard already holds.
#pragma once

#include "wizard_page.h"

#include <optional>

struct NavigationFacts {
    bool ftpClientAvailable = false;
    bool checkForUpdates = true;
    bool checkEndedWithoutNewer = false;
    bool expressInstall = true;
    bool driverLoaded = false;
};

// The page Back shows, or nothing where Back is disabled.
std::optional<WizardPage> BackTarget(WizardPage page, const NavigationFacts& facts);

// The page after an accepted licence.
WizardPage AfterLicence(const NavigationFacts& facts);

// The radio buttons of the download locations, top to bottom: location n is kSiteRadios[n - 1].
inline constexpr ULONG kSiteRadios[4] = {ID_CHOICE_1, ID_CHOICE_2, ID_CHOICE_3, ID_CHOICE_4};
