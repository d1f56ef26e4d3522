/*
 * Sends real requests to small HTTP servers on this machine and compares both ends: the raw
 * request the server received, and the result and text the caller got back. A test creates its own
 * servers, so a request it reads belongs to that test alone. The text to be filled starts as
 * "old", which shows whether a call replaced it or left it untouched. The last test asks the
 * address rules directly, without any request.
 */
#include "platform/linux/WebRequest.h"

#include "platform/linux/WebAddress.h"

#include "platform/LocalHTTPServer.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(WebRequestTest, PostSendsTheFieldByteForByte)
{
    struct Case {
        const char* value;
    } cases[] = { { "line one\r\nline two — été ✓" }, { "" } };
    // The empty value still has to produce a complete part: headers, blank line, nothing, and the
    // closing boundary.
    for (const Case& test : cases) {
        LocalHTTPServer server(200, "thanks");
        EXPECT_TRUE(PostStringToURL(String(server.url("/upload").c_str()), String("log"), String(test.value)));
        std::string request = server.request();
        // Searching backwards from position 0 can match only at 0, so this tests how the request
        // starts.
        EXPECT_EQ(request.rfind("POST /upload HTTP/1.1\r\n", 0), 0u);
        EXPECT_NE(request.find("Content-Type: multipart/form-data; boundary="), std::string::npos);
        std::string boundary = boundaryOf(request);
        EXPECT_EQ(bodyOf(request),
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"log\"\r\n\r\n" + test.value + "\r\n--" + boundary
                + "--\r\n");
    }
}

TEST(WebRequestTest, TheBoundaryNeverOccursInThePostedText)
{
    LocalHTTPServer first(200, "");
    PostStringToURL(String(first.url().c_str()), String("log"), String("x"));
    std::string boundary = boundaryOf(first.request());
    // A text that holds the boundary of the previous request gets another one.
    LocalHTTPServer second(200, "");
    // If the boundary were fixed, this text would look like the end of the form and cut the field
    // short.
    std::string text = "--" + boundary + "--";
    PostStringToURL(String(second.url().c_str()), String("log"), String(text.c_str()));
    EXPECT_NE(boundaryOf(second.request()), boundary);
    // The body opens with two dashes, so its own boundary is found at offset 2.
    EXPECT_EQ(bodyOf(second.request()).find(boundaryOf(second.request()) + "\r\n", 0), 2u);
}

TEST(WebRequestTest, GetReadsTheAnswerAsUTF8Text)
{
    LocalHTTPServer server(200, "1.4.2 — Grüße");
    String text("old");
    EXPECT_TRUE(fillWithURL(text, String(server.url("/version.txt").c_str())));
    EXPECT_EQ(text.asCString(), "1.4.2 — Grüße");
    EXPECT_EQ(server.request().rfind("GET /version.txt HTTP/1.1\r\n", 0), 0u);
}

TEST(WebRequestTest, AnErrorStatusIsAFailure)
{
    LocalHTTPServer get(404, "not here");
    String text("old");
    // The body of the error page, "not here", must not end up in the text.
    EXPECT_FALSE(fillWithURL(text, String(get.url().c_str())));
    EXPECT_EQ(text.asCString(), "old");
    LocalHTTPServer post(500, "");
    EXPECT_FALSE(PostStringToURL(String(post.url().c_str()), String("log"), String("x")));
}

TEST(WebRequestTest, AServerThatNeverAnswersEndsInTheTimeOut)
{
    LocalHTTPServer server(200, "", false);
    WebRequestLimits limits;
    // Half a second for the whole request keeps the test short.
    limits.totalSeconds = 0.5;
    String text("old");
    EXPECT_FALSE(fillWithURL(text, String(server.url().c_str()), limits));
    EXPECT_EQ(text.asCString(), "old");
}

TEST(WebRequestTest, AnAnswerAboveTheCapAndOtherProtocolsAreRefused)
{
    LocalHTTPServer server(200, std::string(2000, 'x'));
    WebRequestLimits limits;
    // The answer is twice the cap. It is refused as a whole: the text stays "old" and does not
    // receive the first 1000 bytes.
    limits.maximumAnswerBytes = 1000;
    String text("old");
    EXPECT_FALSE(fillWithURL(text, String(server.url().c_str()), limits));
    EXPECT_EQ(text.asCString(), "old");
    EXPECT_FALSE(fillWithURL(text, String("file:///etc/hostname")));
    EXPECT_EQ(text.asCString(), "old");
}

TEST(WebRequestTest, PlainHTTPIsAskedOnlyOnThisMachineAndNeverReachedByARedirect)
{
    String text("old");
    EXPECT_FALSE(fillWithURL(text, String("http://example.invalid/version.txt")));
    EXPECT_FALSE(PostStringToURL(String("http://example.invalid/log"), String("log"), String("x")));

    LocalHTTPServer target(200, "followed");
    for (int status : { 301, 302, 307 }) {
        LocalHTTPServer redirecting(status, "", true, "Location: " + target.url("/plain") + "\r\n");
        EXPECT_FALSE(fillWithURL(text, String(redirecting.url().c_str()))) << status;
        EXPECT_EQ(text.asCString(), "old");
        // The redirecting server was really asked, so the failure comes from the redirect and not
        // from its own address.
        EXPECT_EQ(redirecting.request().rfind("GET / HTTP/1.1\r\n", 0), 0u);
    }
    // The target never heard of the redirects; a request of its own still reaches it.
    EXPECT_TRUE(fillWithURL(text, String(target.url("/own").c_str())));
    EXPECT_EQ(target.request().rfind("GET /own HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(text.asCString(), "followed");
}

TEST(WebRequestTest, AddressesAreJudgedByTheHostTheParserFinds)
{
    struct Case {
        const char* url;
        bool loopback;
        bool asked;
    } cases[] = {
        { "https://updates.example.org/version", false, true },
        { "http://127.0.0.1:8080/version", true, true },
        { "http://localhost/version", true, true },
        { "http://LOCALHOST:80/", true, true },
        { "http://[::1]:9000/", true, true },
        // The text starts like a loopback address but names another host.
        { "http://localhost:x@other.host/", false, false },
        { "http://localhost@other.host/", false, false },
        { "http://127.0.0.1.other.host/", false, false },
        { "http://localhost.other.host/", false, false },
        { "http://127.0.0.1#@other.host/", true, true },
        { "http://other.host/?http://localhost/", false, false },
        { "http://other.host/version", false, false },
        { "ftp://localhost/file", false, false },
        { "file:///etc/hostname", false, false },
        { "https://", false, false },
        { "localhost/version", false, false },
        { "", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isLoopbackHTTP(c.url), c.loopback);
        EXPECT_EQ(isRequestAddress(c.url), c.asked);
    }
    // A zero byte would hide the rest of the text from the parser.
    static const char zero[] = "https://good.example\0@bad.example";
    EXPECT_FALSE(isRequestAddress(std::string(zero, sizeof zero - 1)));
}

} // namespace
