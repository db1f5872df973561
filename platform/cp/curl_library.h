// libcurl, loaded the first time a transfer needs it: a program that never fetches anything
// does not pay for loading it (and the TLS and compression libraries behind it) at every start.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace cp {

class CurlLibrary {
public:
    // The loaded and globally initialised library, or nullptr when libcurl.so.4 is missing or
    // lacks a function; tried once per process, from any thread.
    static const CurlLibrary* Get();

    struct EasyDeleter {
        decltype(&::curl_easy_cleanup) cleanup;
        void operator()(CURL* curl) const { cleanup(curl); }
    };
    using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

    // An easy handle, empty when curl cannot make one.
    EasyHandle NewEasy() const { return EasyHandle(easyInit_(), EasyDeleter{easyCleanup_}); }

    // curl_easy_setopt reads its third argument as the type the option's number range stands
    // for; the value is passed as exactly that type, and a value of another kind is refused
    // instead of being misread.
    template <class T> CURLcode SetOption(CURL* curl, CURLoption option, T value) const {
        const int category = option / 10000 * 10000;
        if constexpr (std::is_integral_v<T>) {
            if (category == CURLOPTTYPE_LONG) return easySetopt_(curl, option, long(value));
            if (category == CURLOPTTYPE_OFF_T) return easySetopt_(curl, option, curl_off_t(value));
        } else if constexpr (std::is_null_pointer_v<T> ||
                             (std::is_pointer_v<T> &&
                              !std::is_function_v<std::remove_pointer_t<T>>)) {
            if (category == CURLOPTTYPE_OBJECTPOINT || category == CURLOPTTYPE_BLOB)
                return easySetopt_(curl, option, static_cast<const void*>(value));
        } else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
            if (category == CURLOPTTYPE_FUNCTIONPOINT) return easySetopt_(curl, option, value);
        }
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }

    CURLcode Perform(CURL* curl) const { return easyPerform_(curl); }

    // A CURLINFO_LONG item; CURLE_BAD_FUNCTION_ARGUMENT for an item of another type.
    CURLcode GetInfo(CURL* curl, CURLINFO info, long* value) const;

    // text URL-escaped, or nothing when curl cannot.
    std::optional<std::string> Escape(CURL* curl, std::string_view text) const;

private:
    CurlLibrary() = default;
    bool Load(void* library);

    decltype(&::curl_global_init) globalInit_ = nullptr;
    decltype(&::curl_easy_init) easyInit_ = nullptr;
    decltype(&::curl_easy_setopt) easySetopt_ = nullptr;
    decltype(&::curl_easy_perform) easyPerform_ = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo_ = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup_ = nullptr;
    decltype(&::curl_easy_escape) easyEscape_ = nullptr;
    decltype(&::curl_free) free_ = nullptr;
};

} // namespace cp
