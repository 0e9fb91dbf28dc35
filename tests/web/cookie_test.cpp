#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "sample_site/faults.h"
#include "tests/web/site_fixture.h"
#include "web/cookie_lines.h"
#include "web/cookie_store.h"
#include "web/web_access.h"

using namespace web_test;
using web::cookie_triple;

namespace {

struct parse_case {
    const char* what;
    std::string header_text;
    std::string url;
    std::vector<cookie_triple> expected;
};

TEST(CookieLines, WhatEachSetCookieLineHandsTheStore) {
    const std::string status = "HTTP/1.1 200 OK\r\n";
    const parse_case cases[] = {
        {"two lines in order", status + "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n", "http://h/x",
         {{"http://h", "a", "1; path=/"}, {"http://h", "b", "2"}}},
        {"small letters", status + "set-cookie: a=1\r\n\r\n", "http://h/", {{"http://h", "a", "1"}}},
        {"a name ending in the marker", status + "X-Set-Cookie: a=1\r\n\r\n", "http://h/", {{"http://h", ": a", "1"}}},
        {"the marker inside a value", status + "Foo: bar Set-Cookie: a=1\r\n\r\n", "http://h/",
         {{"http://h", "-Cookie: a", "1"}}},
        {"no equals sign", status + "Set-Cookie: novalue; secure\r\n\r\n", "http://h/",
         {{"http://h", "", "novalue; secure"}}},
        {"two cookies with a comma stay one", status + "Set-Cookie: a=1, b=2; path=/\r\n\r\n", "http://h/",
         {{"http://h", "a", "1, b=2; path=/"}}},
        {"only the first equals sign splits", status + "Set-Cookie: a=x=y\r\n\r\n", "http://h/",
         {{"http://h", "a", "x=y"}}},
        {"https address stored under http, host lower-cased, no port", status + "Set-Cookie: s=1\r\n\r\n",
         "https://Host.Example:444/x", {{"http://host.example", "s", "1"}}},
        {"marker without its blank", status + "Set-Cookie:a=1\r\n\r\n", "http://h/", {}},
        {"no cookie at all", status + "Content-Type: text/html\r\n\r\n", "http://h/", {}},
        {"a byte 26 ends the scan", status + "Set-Cookie: a=1\r\nX-Odd: \x1A\r\nSet-Cookie: b=2\r\n\r\n",
         "http://h/", {{"http://h", "a", "1"}}},
        {"lines without CR", "HTTP/1.1 200 OK\nSet-Cookie: a=1\nSet-Cookie: b=2\n\n", "http://h/",
         {{"http://h", "a", "1"}, {"http://h", "b", "2"}}},
    };
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(web::cookies_set_by(c.header_text, c.url), c.expected);
    }
}

std::string cookies_sent_to(const std::string& target) { return web::fetch_page_text(site_url(target)); }

struct store_case {
    const char* what;
    cookie_triple cookie;
    bool accepted;
    std::string at_root;  // Cookie header sent to /cookies
    std::string deeper;   // Cookie header sent to /t/dir/cookies
};

TEST_F(site_test, StoreKeepsWhatItAcceptsForItsHost) {
    const std::string host = "http://127.0.0.1";
    const store_case cases[] = {
        {"plain cookie", {host, "a", "1"}, true, "a=1", "a=1"},
        {"blanks around name and value", {host, " a ", " 1 "}, true, "a=1", "a=1"},
        {"a path limits it", {host, "a", "1; path=/t/dir"}, true, "", "a=1"},
        {"max-age in the future", {host, "a", "1; Max-Age=3600"}, true, "a=1", "a=1"},
        {"the domain itself", {host, "a", "1; domain=127.0.0.1"}, true, "a=1", "a=1"},
        {"another host", {"http://localhost", "a", "1"}, true, "", ""},
        {"another domain is refused", {host, "a", "1; domain=example.com"}, false, "", ""},
        {"an empty name is refused", {host, "", "novalue"}, false, "", ""},
        {"a malformed name is refused", {host, ": a", "1"}, false, "", ""},
        {"control bytes are refused", {host, "a", "x\ty"}, false, "", ""},
    };
    for (const store_case& c : cases) {
        SCOPED_TRACE(c.what);
        web::clear_cookies_for_testing();
        EXPECT_EQ(web::store_cookie(c.cookie), c.accepted);
        EXPECT_EQ(cookies_sent_to("/cookies"), c.at_root);
        EXPECT_EQ(cookies_sent_to("/t/dir/cookies"), c.deeper);
    }
}

TEST_F(site_test, ExpiryInThePastRemovesTheCookie) {
    for (const char* removal : {"; max-age=0", "; Max-Age=-5", "; expires=Thu, 01 Jan 1970 00:00:00 GMT"}) {
        SCOPED_TRACE(removal);
        web::clear_cookies_for_testing();
        ASSERT_TRUE(web::store_cookie({"http://127.0.0.1", "gone", "1; path=/"}));
        ASSERT_EQ(cookies_sent_to("/cookies"), "gone=1");
        EXPECT_TRUE(web::store_cookie({"http://127.0.0.1", "gone", std::string("x") + removal}));
        EXPECT_EQ(cookies_sent_to("/cookies"), "");
        EXPECT_TRUE(web::stored_cookies_for_testing().empty());
    }
}

int held_named(const std::string& name) {
    int count = 0;
    for (const std::string& line : web::stored_cookies_for_testing())
        count += line.find("\t" + name + "\t") != std::string::npos;
    return count;
}

TEST_F(site_test, ACookieSetByAResponseIsHeldOnceAndSentOnward) {
    // The engine reads the cookie for the path /t/dir; the store puts it
    // under the host's root: one cookie remains, sent everywhere on the host.
    EXPECT_EQ(cookies_sent_to("/t/dir/set?d=1"), "set");
    EXPECT_EQ(held_named("d"), 1);
    EXPECT_EQ(cookies_sent_to("/t/dir/cookies"), "d=1");
    EXPECT_EQ(cookies_sent_to("/cookies"), "d=1");

    // A new value replaces the old one.
    EXPECT_EQ(cookies_sent_to("/t/set?d=2"), "set");
    EXPECT_EQ(held_named("d"), 1);
    EXPECT_EQ(cookies_sent_to("/t/dir/cookies"), "d=2");

    // The site's own route sets two cookies with a path.
    EXPECT_EQ(cookies_sent_to("/cookies/set?p=1&q=2"), "set\n");
    EXPECT_EQ(held_named("p"), 1);
    EXPECT_EQ(held_named("q"), 1);
    const auto log = requests();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(count_of(log.back(), "Cookie"), 1);
}

TEST_F(site_test, CookiesReachRequestsFromOtherThreads) {
    EXPECT_EQ(cookies_sent_to("/t/set?tc=7"), "set");
    std::string seen;
    std::thread other([&] { seen = cookies_sent_to("/cookies"); });
    other.join();
    EXPECT_EQ(seen, "tc=7");
    const auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(header_of(log[1], "Cookie"), "tc=7");
    EXPECT_EQ(header_of(log[0], "Cookie"), "<none>");
}

TEST(CookieOrigin, TheHostIsTheOneTheEngineAsks) {
    const struct {
        const char* url;
        const char* host;
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:8000@127.0.0.2:8000/sets?a=1", "127.0.0.2", "/sets"},
        {"http://user@Host.Example/x/y", "host.example", "/x/y"},
        {"http://[::1]:8080/a/b", "::1", "/a/b"},
        {"https://h:444", "h", "/"},
        {"not a url", "", "/"},
    };
    for (const auto& c : cases) {
        const web::response_origin origin = web::origin_of(c.url);
        EXPECT_EQ(origin.host, c.host) << c.url;
        EXPECT_EQ(origin.path, c.path) << c.url;
    }
}

// The engine looks an IPv6 host's cookies up without brackets.
TEST_F(site_test, AnIpv6HostHoldsItsCookiesWithoutBrackets) {
    EXPECT_EQ(web::store_response_cookies({{"http://[", "v6", "1"}}, web::origin_of("http://[::1]:8/").host), 1u);
    const std::vector<std::string> held = web::stored_cookies_for_testing();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].substr(0, held[0].find('\t')), "::1");
}

// 20 hosts of 180 cookies each, 50 a response: the jar keeps the 3,000
// last set. Then one host past 180, one of its cookies set again.
TEST_F(site_test, TheJarKeepsToItsBoundsDroppingTheLeastRecentlySet) {
    const auto set = [](const std::string& host, int from, int to) {
        std::vector<cookie_triple> cookies;
        for (int i = from; i < to; ++i) cookies.push_back({"http://x", "n" + std::to_string(i), "1; path=/"});
        return web::store_response_cookies(cookies, host);
    };
    const auto held_by = [](const std::vector<std::string>& held, const std::string& host) {
        std::vector<std::string> names;
        for (const std::string& line : held) {
            if (line.starts_with(host + "\t")) names.push_back(line.substr(line.rfind("\tn") + 1));
        }
        return names;
    };
    for (int h = 0; h < 20; ++h) {
        const std::string host = "h" + std::to_string(h) + ".test";
        for (int from = 0; from < 180; from += 50) set(host, from, std::min(from + 50, 180));
    }
    std::vector<std::string> held = web::stored_cookies_for_testing();
    EXPECT_EQ(held.size(), web::max_cookies_held);
    for (const char* gone : {"h0.test", "h1.test", "h2.test"}) EXPECT_TRUE(held_by(held, gone).empty()) << gone;
    const std::vector<std::string> third = held_by(held, "h3.test");
    ASSERT_EQ(third.size(), 120u);
    EXPECT_EQ(third.front(), "n60\t1");
    EXPECT_EQ(held_by(held, "h19.test").size(), 180u);

    set("h19.test", 0, 1);       // set again: now the most recent
    set("h19.test", 180, 182);   // two more: n1 and n2 go
    held = web::stored_cookies_for_testing();
    const std::vector<std::string> last = held_by(held, "h19.test");
    EXPECT_EQ(last.size(), 180u);
    for (const char* name : {"n1\t1", "n2\t1"}) EXPECT_EQ(std::count(last.begin(), last.end(), name), 0) << name;
    for (const char* name : {"n0\t1", "n3\t1", "n181\t1"})
        EXPECT_EQ(std::count(last.begin(), last.end(), name), 1) << name;
}

// A jar at its bound, then one fetch over three redirect hops between the
// two loopback hosts, each answer setting 50 new names: both hosts go past
// 180 and the jar past 3,000. Each host keeps its 180 last set and the jar
// its 3,000, the oldest of another host going for the rest, and no more.
TEST_F(site_test, OneStoreOverThreeRedirectHopsLeavesTheJarAtItsBound) {
    ASSERT_FALSE(site().second_host().empty()) << "127.0.0.2 could not be had";
    const auto set = [](const std::string& host, int from, int to) {
        for (; from < to; from += 50) {
            std::vector<cookie_triple> cookies;
            for (int i = from; i < std::min(from + 50, to); ++i)
                cookies.push_back({"http://x", "n" + std::to_string(i), "1; path=/"});
            web::store_response_cookies(cookies, host);
        }
    };
    const auto count_held = [](const std::vector<std::string>& held, const std::string& host) {
        return std::count_if(held.begin(), held.end(), [&](const std::string& line) {
            return line.starts_with(host + "\t");
        });
    };
    for (int h = 0; h < 20; ++h) set("h" + std::to_string(h) + ".test", 0, 137);
    set("127.0.0.1", 0, 130);
    set("127.0.0.2", 0, 130);
    ASSERT_EQ(web::stored_cookies_for_testing().size(), web::max_cookies_held);

    const auto escaped = [](const std::string& address) {
        std::string out;
        for (unsigned char c : address) {
            if (std::isalnum(c)) out += static_cast<char>(c);
            else out += "%" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
        }
        return out;
    };
    const auto moved_to = [&](const std::string& host, const std::string& to) {
        return "http://" + host + "/t/moved?code=302&to=" + escaped(to);
    };
    const std::string first = site().host(), second = site().second_host();
    site().set_fault(sample_site::fault::fresh_cookie_names, "/t/");
    std::string url = moved_to(first, moved_to(second, moved_to(first, "http://" + second + "/t/small")));
    EXPECT_EQ(as_string(web::网页_访问(url)), "0123456789abcdefghij");
    EXPECT_EQ(requests().size(), 4u);

    const std::vector<std::string> held = web::stored_cookies_for_testing();
    EXPECT_EQ(held.size(), web::max_cookies_held);
    EXPECT_EQ(count_held(held, "127.0.0.1"), 180);
    EXPECT_EQ(count_held(held, "127.0.0.2"), 180);
    EXPECT_EQ(count_held(held, "h0.test"), 37);  // its 100 oldest went for room
    EXPECT_EQ(count_held(held, "h1.test"), 137);
}

TEST_F(site_test, CookiesOfRedirectHopsAreKeptToo) {
    // The site's /r/ route sets "hop=1; path=/" and redirects.
    EXPECT_EQ(cookies_sent_to("/r/t/final"), "final body");
    EXPECT_EQ(cookies_sent_to("/cookies"), "hop=1");
}

}  // namespace
