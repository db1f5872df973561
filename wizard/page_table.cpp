#include "page_table.h"

#include "destination_page.h"
#include "page_handlers.h"

#include <cstddef>
#include <iterator>

namespace {

template <WizardPage target> std::optional<WizardPage> BackTo(const NavigationFacts&) {
    return target;
}

bool AlwaysWaits() {
    return true;
}

// In flow order, one entry per page.
constexpr PageBehaviour kPages[] = {
    // template, stretch control, open, Next, Back, WM_CONTROL, waits
    {DLG_WELCOME, ID_TEXT_2, OpenWelcome, NextOnWelcome, nullptr, nullptr, nullptr},
    {DLG_LICENCE, ID_LICENCE_TEXT, OpenLicence, NextOnLicence, BackTo<Welcome>, nullptr, nullptr},
    {DLG_UPDATE_CHECK, ID_TEXT_3, OpenUpdateCheck, NextOnUpdateCheck, BackTo<Licence>, nullptr,
     UpdateCheckPageWaits},
    {DLG_NEWER_VERSION, ID_TEXT_3, OpenNewerVersion, NextOnNewerVersion, BackTo<UpdateCheck>,
     nullptr, nullptr},
    {DLG_DOWNLOAD_SITE, ID_PAGE_TEXT, OpenDownloadSite, NextOnDownloadSite, BackTo<NewerVersion>,
     nullptr, nullptr},
    {DLG_INSTALL_TYPE, ID_TEXT_2, OpenInstallType, NextOnInstallType, BackFromInstallType, nullptr,
     nullptr},
    {DLG_DESTINATION, ID_DIRECTORY_LIST, OpenDestination, NextOnDestination, BackTo<InstallType>,
     DestinationControl, nullptr},
    {DLG_DRIVER_OPTIONS, ID_TEXT_3, OpenDriverOptions, NextOnDriverOptions, BackTo<Destination>,
     nullptr, nullptr},
    {DLG_READY, 0, OpenReady, NextOnReady, BackFromReady, nullptr, nullptr},
    {DLG_PROGRESS, ID_TEXT_3, OpenProgress, NextOnProgress, nullptr, nullptr, AlwaysWaits},
    {DLG_COMPLETION, ID_PAGE_TEXT, OpenCompletion, NextOnCompletion, nullptr, nullptr, nullptr},
};

constexpr const PageBehaviour* Find(WizardPage page) {
    for (const PageBehaviour& behaviour : kPages)
        if (behaviour.templateId == TemplateOf(page)) return &behaviour;
    return nullptr;
}

constexpr bool EveryPageListedOnce() {
    constexpr WizardPage all[] = {Welcome,      Licence,     UpdateCheck, NewerVersion,
                                  DownloadSite, InstallType, Destination, DriverOptions,
                                  Ready,        Progress,    Completion};
    // Function addresses are no constants to every compiler (the address sanitizer's builds):
    // that each entry has its opening and its Next is checked by the page table's test.
    for (WizardPage page : all)
        if (!Find(page)) return false;
    return std::size(kPages) == std::size(all);
}
static_assert(EveryPageListedOnce(), "every page needs its entry");

// No page has this template; a dialog of it could not be created. Opening and Next do what a
// page without choices does.
void NoNextStep(HWND) {}
constexpr PageBehaviour kUnknownPage = {0, 0, OpenReady, NoNextStep, nullptr, nullptr, nullptr};

} // namespace

const PageBehaviour& BehaviourOf(WizardPage page) {
    const PageBehaviour* behaviour = Find(page);
    return behaviour ? *behaviour : kUnknownPage;
}

ULONG StretchControlOf(WizardPage page) {
    return BehaviourOf(page).stretchControl;
}

std::optional<WizardPage> BackTarget(WizardPage page, const NavigationFacts& facts) {
    auto back = BehaviourOf(page).back;
    if (!back) return std::nullopt;
    return back(facts);
}
