#include "platform/linux/WebRequest.h"

#include "platform/linux/CurlLibrary.h"
#include "platform/linux/WebAddress.h"

#include <functional>
#include <random>
#include <string>

namespace orvel {

namespace {

struct Answer {
    std::string body;
    size_t limit { 0 };
};

size_t collectAnswer(char* bytes, size_t size, size_t count, void* context)
{
    auto* answer = static_cast<Answer*>(context);
    size_t length = size * count;
    if (answer->body.size() + length > answer->limit)
        return 0; // aborts the transfer
    answer->body.append(bytes, length);
    return length;
}

size_t discardAnswer(char*, size_t size, size_t count, void*) { return size * count; }

// A boundary that does not occur in the posted text.
std::string boundaryFor(const std::string& text)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        std::string boundary = "----QuillframeFormBoundary";
        for (int i = 0; i < 24; ++i)
            boundary += digits[random() % (sizeof digits - 1)];
        if (text.find(boundary) == std::string::npos)
            return boundary;
    }
}

constexpr int maximumRedirects = 5;

// The library behind a request that `newRequest` made: loaded by then.
const CurlLibrary& requestLibrary() { return *CurlLibrary::get(); }

CURL* newRequest(const std::string& url, const WebRequestLimits& limits)
{
    // Plain http stays on this machine: the addresses the program asks are https ones.
    WebAddress address;
    if (!isRequestAddress(url) || !parseWebAddress(url, address))
        return nullptr;
    const CurlLibrary* library = CurlLibrary::get();
    CURL* curl = library ? library->curl_easy_init() : nullptr;
    if (!curl)
        return nullptr;
    // The text the parser checked, not the one given.
    library->curl_easy_setopt(curl, CURLOPT_URL, address.text.c_str());
    library->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by hand, and only to https addresses.
    library->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    library->curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    library->curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Worker threads: no signals for the resolver's time-outs.
    library->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    library->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectSeconds * 1000.0));
    library->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.totalSeconds * 1000.0));
    return curl;
}

// `restart` empties what an answer that turned out to be a redirect left behind; without
// one, redirects are not followed (a posted form is not sent on to another address).
bool performWithSuccessStatus(CURL* curl, const std::function<void()>& restart = nullptr)
{
    bool succeeded = false;
    for (int hop = 0; hop <= maximumRedirects; ++hop) {
        if (requestLibrary().curl_easy_perform(curl) != CURLE_OK)
            break;
        long status = 0;
        requestLibrary().curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        succeeded = status >= 200 && status < 300;
        char* location = nullptr;
        requestLibrary().curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        WebAddress next;
        if (succeeded || status < 300 || status >= 400 || !restart || !location || !isHTTPSAddress(location)
            || !parseWebAddress(location, next))
            break;
        requestLibrary().curl_easy_setopt(curl, CURLOPT_URL, next.text.c_str());
        restart();
    }
    requestLibrary().curl_easy_cleanup(curl);
    return succeeded;
}

} // namespace

bool PostStringToURL(String url, String fieldName, String value, const WebRequestLimits& limits)
{
    CURL* curl = newRequest(url.asCString(), limits);
    if (!curl)
        return false;
    std::string name = fieldName.asCString();
    std::string text = value.asCString();
    std::string boundary = boundaryFor(name + text);
    std::string body = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + text
        + "\r\n--" + boundary + "--\r\n";
    std::string contentType = "Content-Type: multipart/form-data; boundary=" + boundary;
    curl_slist* headers = requestLibrary().curl_slist_append(nullptr, contentType.c_str());
    // No "Expect: 100-continue" round trip for a small form.
    headers = requestLibrary().curl_slist_append(headers, "Expect:");
    requestLibrary().curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    requestLibrary().curl_easy_setopt(curl, CURLOPT_POST, 1L);
    requestLibrary().curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    requestLibrary().curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    requestLibrary().curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardAnswer);
    bool succeeded = performWithSuccessStatus(curl);
    requestLibrary().curl_slist_free_all(headers);
    return succeeded;
}

bool fillWithURL(String& text, String url, const WebRequestLimits& limits)
{
    CURL* curl = newRequest(url.asCString(), limits);
    if (!curl)
        return false;
    Answer answer;
    answer.limit = limits.maximumAnswerBytes;
    requestLibrary().curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectAnswer);
    requestLibrary().curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    if (!performWithSuccessStatus(curl, [&] { answer.body.clear(); }))
        return false;
    text = String(answer.body.c_str());
    return true;
}

String percentEncodedForURL(const String& text)
{
    std::string bytes = text.asCString();
    const CurlLibrary* curl = CurlLibrary::get();
    char* encoded = curl ? curl->curl_easy_escape(nullptr, bytes.data(), int(bytes.size())) : nullptr;
    if (!encoded)
        return String();
    String result(encoded);
    curl->curl_free(encoded);
    return result;
}

} // namespace orvel
