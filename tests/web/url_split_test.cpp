#include <gtest/gtest.h>

#include "web/url_split.h"

using namespace web;

namespace {

struct url_case {
    std::string url, host, path;
    int port;
};

TEST(UrlSplit, HostPathPort) {
    const url_case cases[] = {
        {"http://host/a/b.html", "host", "/a/b.html", 80},
        {"http://host:81/a?x=1#y", "host", "/a?x=1#y", 81},
        {"http://Host.Example/Path", "host.example", "/Path", 80},
        {"http://host", "host", "/", 80},
        {"http://host:/a", "host", "/a", 0},
        {"https://host:444/x", "host", "/x", 0},
        {"http://host/r?u=http://k/z", "host", "/r?u=http://k/z", 80},
        {"http://host?x=1", "host?x=1", "/", 80},
        {"http://user:pw@host/a", "user", "/a", 0},
        {"http://user:8pw@host/a", "user", "/a", 8},
        // The scheme is removed only in small letters; the port step compares without case.
        {"HTTP://HOST:8080", "http", "//HOST:8080", 8080},
        {"http://127.0.0.1:5000/ptv/pplay/7/1.html", "127.0.0.1", "/ptv/pplay/7/1.html", 5000},
        {"http://host:99999999999/", "host", "/", 2147483647},
        // 乤 (0x81 0x61) holds an 'a' as its trail byte; the host keeps it as it is.
        {"http://\x81\x61Z.cn/P", "\x81\x61z.cn", "/P", 80},
        // Hosts that occur inside the scheme are looked for after it.
        {"http://t/ptv/pplay/1001/2.html", "t", "/ptv/pplay/1001/2.html", 80},
        {"http://tp:81/a", "tp", "/a", 81},
        {"http://http/a/b", "http", "/a/b", 80},
        {"https://s/x", "s", "/x", 0},
        {"http://p", "p", "/", 80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(url_host(c.url), c.host) << c.url;
        EXPECT_EQ(url_path(c.url), c.path) << c.url;
        EXPECT_EQ(url_port(c.url), c.port) << c.url;
    }
}

}  // namespace
