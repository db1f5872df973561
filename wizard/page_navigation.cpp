/*
 * Chooses the pages whose Back or Next target depends on NavigationFacts. Without an FTP client,
 * the update check and download pages are skipped both ways.
 */
#include "page_navigation.h"

std::optional<WizardPage> BackFromInstallType(const NavigationFacts& facts) {
    if (!facts.ftpClientAvailable) return Licence;
    if (!facts.checkForUpdates || facts.checkEndedWithoutNewer) return UpdateCheck;
    return DownloadSite;
}

std::optional<WizardPage> BackFromReady(const NavigationFacts& facts) {
    if (facts.expressInstall) return InstallType;
    return facts.driverLoaded ? Destination : DriverOptions;
}

WizardPage AfterLicence(const NavigationFacts& facts) {
    return facts.ftpClientAvailable ? UpdateCheck : InstallType;
}
