// The libcurl loaded on first use: each option gets its value as the type its number stands for,
// and a value of another kind is refused instead of being misread.
#include "curl_library.h"

#include <gtest/gtest.h>

namespace {

// The write callback has libcurl's signature. Returning size * count tells libcurl every byte was
// taken, so the data is dropped without failing the transfer.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

TEST(CurlLibrary, OptionsTakeTheirOwnKindOfValueOnly) {
    // Get loads the library on its first call and returns null when loading fails; the test stops
    // there.
    const cp::CurlLibrary* curl = cp::CurlLibrary::Get();
    ASSERT_NE(curl, nullptr) << "libcurl.so.4 could not be loaded";
    cp::CurlLibrary::EasyHandle easy = curl->NewEasy();
    ASSERT_TRUE(easy);

    // Each SetOption call runs on the same handle while the table is built, in order; afterwards
    // only the stored results are compared.
    const struct {
        const char* what;
        CURLcode got;
        CURLcode want;
    } cases[] = {
        {"long option, number", curl->SetOption(easy.get(), CURLOPT_TIMEOUT_MS, 2000), CURLE_OK},
        {"off_t option, number",
         curl->SetOption(easy.get(), CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t{1} << 40), CURLE_OK},
        {"string option, text", curl->SetOption(easy.get(), CURLOPT_URL, "ftp://127.0.0.1/x"),
         CURLE_OK},
        {"function option, function",
         curl->SetOption(easy.get(), CURLOPT_WRITEFUNCTION, &Discard), CURLE_OK},
        {"long option, text", curl->SetOption(easy.get(), CURLOPT_TIMEOUT_MS, "2000"),
         CURLE_BAD_FUNCTION_ARGUMENT},
        {"string option, number", curl->SetOption(easy.get(), CURLOPT_URL, 7),
         CURLE_BAD_FUNCTION_ARGUMENT},
        {"function option, text", curl->SetOption(easy.get(), CURLOPT_WRITEFUNCTION, "f"),
         CURLE_BAD_FUNCTION_ARGUMENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;

    long code = -1;
    EXPECT_EQ(curl->GetInfo(easy.get(), CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
    // CURLINFO_TOTAL_TIME yields a double, so a long pointer is refused, just as a value of the
    // wrong kind is for an option.
    EXPECT_EQ(curl->GetInfo(easy.get(), CURLINFO_TOTAL_TIME, &code), CURLE_BAD_FUNCTION_ARGUMENT);
    // The space and the slash become %20 and %2F; the letters stay.
    EXPECT_EQ(curl->Escape(easy.get(), "a b/c"), std::optional<std::string>("a%20b%2Fc"));
}

} // namespace
