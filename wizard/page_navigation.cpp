#include "page_navigation.h"

std::optional<WizardPage> BackTarget(WizardPage page, const NavigationFacts& facts) {
    switch (page) {
    case Licence:
        return Welcome;
    case UpdateCheck:
        return Licence;
    case NewerVersion:
        return UpdateCheck;
    case DownloadSite:
        return NewerVersion;
    case InstallType:
        if (!facts.ftpClientAvailable) return Licence;
        if (!facts.checkForUpdates || facts.checkEndedWithoutNewer) return UpdateCheck;
        return DownloadSite;
    case Destination:
        return InstallType;
    case DriverOptions:
        return Destination;
    case Ready:
        if (facts.expressInstall) return InstallType;
        return facts.driverLoaded ? Destination : DriverOptions;
    case Welcome:
    case Progress:
    case Completion:
        return std::nullopt;
    }
    return std::nullopt;
}

WizardPage AfterLicence(const NavigationFacts& facts) {
    return facts.ftpClientAvailable ? UpdateCheck : InstallType;
}
