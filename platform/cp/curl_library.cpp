/*
 * Loads libcurl with dlopen on first use and resolves the functions the program calls into members
 * of the single CurlLibrary. Get runs the load once under std::call_once, so concurrent first
 * callers wait and later callers read the stored result. A missing library, a missing symbol or a
 * failing curl_global_init leaves loaded false, and Get then returns nullptr for the rest of the
 * process.
 */
#include "curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace cp {

namespace {

template <class Function> bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

bool CurlLibrary::Load(void* library) {
    // The && chain stops at the first missing symbol; members resolved before it stay set, but Get
    // then discards the library.
    return Resolve(library, "curl_global_init", globalInit_) &&
           Resolve(library, "curl_easy_init", easyInit_) &&
           Resolve(library, "curl_easy_setopt", easySetopt_) &&
           Resolve(library, "curl_easy_perform", easyPerform_) &&
           Resolve(library, "curl_easy_getinfo", easyGetinfo_) &&
           Resolve(library, "curl_easy_cleanup", easyCleanup_) &&
           Resolve(library, "curl_easy_escape", easyEscape_) &&
           Resolve(library, "curl_free", free_);
}

const CurlLibrary* CurlLibrary::Get() {
    static std::once_flag once;
    static CurlLibrary library;
    static bool loaded = false;
    std::call_once(once, [] {
        // Stays loaded for the rest of the process: handles and its global state live in it.
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        if (!library.Load(handle) || library.globalInit_(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            dlclose(handle);
            return;
        }
        loaded = true;
    });
    return loaded ? &library : nullptr;
}

CURLcode CurlLibrary::GetInfo(CURL* curl, CURLINFO info, long* value) const {
    // Refusing non-long items keeps curl from writing a value of another type through the long
    // pointer.
    if ((info & CURLINFO_TYPEMASK) != CURLINFO_LONG) return CURLE_BAD_FUNCTION_ARGUMENT;
    return easyGetinfo_(curl, info, value);
}

std::optional<std::string> CurlLibrary::Escape(CURL* curl, std::string_view text) const {
    // curl's buffer is copied into a std::string and released with curl_free, since curl allocated
    // it.
    char* escaped = easyEscape_(curl, text.data(), int(text.size()));
    if (escaped == nullptr) return std::nullopt;
    std::string result = escaped;
    free_(escaped);
    return result;
}

} // namespace cp
