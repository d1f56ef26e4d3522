#include "platform/linux/CurlLibrary.h"
#include "platform/linux/WebAddress.h"
#include "platform/linux/WebRequest.h"

#include "platform/LocalHTTPServer.h"
#include "support/MappedLibrary.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A process with every library of the program maps no libcurl until it reads an address or
// asks the network: its start no longer loads and relocates libcurl and what it brings. The
// first address read loads it, and requests then work as before.
TEST(CurlLibraryTest, IsLoadedByTheFirstAddressNotByTheStart)
{
    for (const char* library : { "libcurl.so", "libssl.so", "libkrb5.so", "libldap" })
        EXPECT_FALSE(libraryMapped(library)) << library;

    EXPECT_TRUE(isHTTPSAddress("https://updates.example.org/version"));
    EXPECT_EQ(CurlLibrary::loadProblem(), "");
    EXPECT_TRUE(libraryMapped("libcurl.so"));
    ASSERT_NE(CurlLibrary::get(), nullptr);

    LocalHTTPServer server(200, "answer");
    String text;
    EXPECT_TRUE(fillWithURL(text, String(server.url("/version").c_str())));
    EXPECT_EQ(text.asCString(), "answer");
    EXPECT_EQ(percentEncodedForURL(String("a b/é")).asCString(), "a%20b%2F%C3%A9");
}

} // namespace
