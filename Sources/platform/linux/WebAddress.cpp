/*
 * Has libcurl's URL parser take an address apart and judges the scheme and host it found, not the
 * given text. The checks further down all rest on parseWebAddress(), so what it refuses, they
 * refuse too.
 */
#include "platform/linux/WebAddress.h"

#include "platform/linux/CurlLibrary.h"

#include <algorithm>
#include <cctype>

namespace orvel {

namespace {

std::string part(const CurlLibrary& curl, CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    // A part the address lacks comes back as an empty string, which the caller's checks then
    // reject where the part is required.
    if (curl.curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string result(text);
    curl.curl_free(text);
    return result;
}

} // namespace

bool parseWebAddress(const std::string& text, WebAddress& address)
{
    // The parser stops at a zero byte: such a text would not be the one checked.
    if (text.find('\0') != std::string::npos)
        return false;
    const CurlLibrary* curl = CurlLibrary::get();
    CURLU* url = curl ? curl->curl_url() : nullptr;
    if (!url)
        return false;
    // Without flags the parser guesses no scheme, so a bare host name fails here.
    bool parsed = curl->curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    WebAddress result;
    if (parsed) {
        result.scheme = part(*curl, url, CURLUPART_SCHEME);
        result.host = part(*curl, url, CURLUPART_HOST);
        // Host names ignore case; lowered, "LOCALHOST" matches the loopback check.
        std::transform(result.host.begin(), result.host.end(), result.host.begin(),
            [](unsigned char c) { return char(std::tolower(c)); });
        result.text = part(*curl, url, CURLUPART_URL);
    }
    // Freed before the checks, so that each return below leaves no handle behind. The parts are
    // copies by now.
    curl->curl_url_cleanup(url);
    if (!parsed || result.host.empty() || result.text.empty() || (result.scheme != "http" && result.scheme != "https"))
        return false;
    // Reached only on success: a refused text leaves the caller's `address` untouched.
    address = std::move(result);
    return true;
}

bool isLoopbackHTTP(const std::string& text)
{
    WebAddress address;
    if (!parseWebAddress(text, address) || address.scheme != "http")
        return false;
    // Whole hosts are compared, so "localhost.example" does not pass.
    return address.host == "127.0.0.1" || address.host == "localhost" || address.host == "[::1]";
}

bool isHTTPSAddress(const std::string& text)
{
    WebAddress address;
    return parseWebAddress(text, address) && address.scheme == "https";
}

bool isRequestAddress(const std::string& text) { return isHTTPSAddress(text) || isLoopbackHTTP(text); }

} // namespace orvel
