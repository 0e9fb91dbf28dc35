// A small local stand-in for the video site: search pages, series pages, play
// pages and stream descriptors served from data files, plus fault modes for
// the reliability tests. Used as a program (sample_site_main.cpp) and inside
// tests, where it binds port 0 and is ready before the constructor returns.
//
// Two implementations share this header: sample_site.cpp runs the site in
// the calling process; remote_site.cpp (library sample_site_remote) has the
// site hub named by the environment variable QUORLA_SITE_HUB make and drive
// one (site_hub.h), for test programs that cannot hold a site themselves.
// Both behave alike, except that routes() exists only in the first.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sample_site/connection_options.h"

namespace httplib {
class Server;
}

namespace sample_site {

// How the site misbehaves. A fault applies to every request whose target
// starts with the fault's prefix (empty prefix: every request).
enum class fault {
    none,
    refuse,             // the connection is closed unanswered (unread, for an empty prefix)
    reset_mid_body,     // the head and half the body, then a connection reset
    never_answer,       // the request is read and never answered
    drip,               // the whole answer 16 bytes every 100 ms
    huge_body,          // 300 MiB of filler, streamed (see set_huge_body_size)
    invalid_utf8,       // malformed UTF-8 at the start, middle and end of the body
    nul_bytes,          // a zero byte in the middle of the body and one at its end
    redirect_loop,      // 302 with Location: the request's own target
    oversized_headers,  // over 64 KiB of header lines, a Set-Cookie line last
    hostile_patterns,   // one genuine search record and vid line, then openings
                        // that make a backtracking matcher give up
    cookie_flood,       // the ordinary answer with 10,000 short Set-Cookie lines
                        // (see set_cookie_flood_size)
    slow_head,          // a short answer whose head comes one byte a second
                        // (see set_slow_head_interval), then its body at once
    head_over_cap,      // over 1 MiB of header lines, a Set-Cookie line last
    crlf_in_ids,        // CR LF and header lines after every video and programme
                        // ID of the ordinary body
    redirect_elsewhere, // 302 to the same target on 127.0.0.2, which answers it
                        // ordinarily with the cookie "elsewhere=1; path=/" added
    redirect_with_user, // 302 to the same target at "http://127.0.0.1:port@127.0.0.2:port",
                        // user information naming this host before the real one,
                        // which answers as under redirect_elsewhere
    fresh_cookie_names, // the ordinary answer with 50 Set-Cookie lines "f<k>=1; path=/",
                        // k counting on across answers: names never set before
    cut_mid_head_once,  // the first answer after the fault is set ends half way
                        // through its head, the connection closed; later ones whole
    cut_mid_body_once,  // the same, cut half way through the body
    cut_after_head_lines_once,  // the first answer after the fault is set, its length
                                // written last, ends after its other header lines, whole,
                                // the connection closed; later ones whole
    cut_after_head_lines_twice, // the same for the first two answers
    cut_mid_body_twice,         // cut_mid_body_once for the first two answers
    garbage_on_reuse_once,      // the first answer to a request that is not the first of
                                // its connection is bytes that are no HTTP head, the
                                // connection closed; every other answer is ordinary (and
                                // keeps its connection as the connection options say)
    head_cut_at_random,         // each answer, with the chance set_random_cuts gives, its
                                // length written last, ends at a drawn point of its head
                                // (half of them after whole lines), the connection closed;
                                // the others are ordinary
    body_cut_at_random,         // the same, cut at a drawn point of the body
    garbage_on_reuse_at_random, // each answer on a connection's second or later request,
                                // with that chance, is garbage_on_reuse_once's garbage
    // (The hub accepts the values up to the last one listed here.)
};
// "Middle" is just past the first line break at or after half the body; the
// ordinary answer is otherwise kept byte for byte (Content-Length adjusted).

struct logged_request {
    std::string request_line;                                   // "GET /x HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    std::string body;
    std::string raw_head;  // request line and header lines as received, up to the empty line
                           // (the empty line itself included)
};

class server {
public:
    // Serves the data folder on 127.0.0.1:`port` (0 picks a free port).
    // `stream_host` is written into descriptors where the stream server is
    // named; empty means this server's own "127.0.0.1:port".
    explicit server(std::string data_folder = default_data_folder(), int port = 0,
                    std::string stream_host = {});
    ~server();
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    int port() const;
    std::string host() const;         // "127.0.0.1:port"
    // "127.0.0.2:port", where the site answers too; empty when that
    // address could not be had.
    std::string second_host() const;
    std::string stream_host() const;  // what descriptors name

    // A target that several prefixes fit gets the fault of the longest;
    // fault::none removes the fault of `target_prefix`. A refuse fault with
    // an empty prefix closes connections before reading them, so those
    // requests are not logged (connection_count still counts them).
    void set_fault(fault mode, std::string target_prefix = {});
    void clear_faults();
    // Length of the huge_body answer (300 MiB unless changed).
    void set_huge_body_size(std::uint64_t bytes);
    // Kept connections and link delays; connections already open follow the
    // new options from their next request on.
    void set_connection_options(const connection_options& options);
    // Set-Cookie lines of the cookie_flood answer (10,000 unless changed).
    void set_cookie_flood_size(std::size_t cookies);
    // Pause between the head bytes of the slow_head answer (1 s unless changed).
    void set_slow_head_interval(std::chrono::milliseconds pause);
    // The *_at_random faults cut an answer with a chance of 1 in `one_in`
    // (4 unless changed); the draws, which also pick where to cut, start
    // again from `seed`, so a run can be repeated.
    void set_random_cuts(unsigned one_in, std::uint32_t seed);

    // Every request received so far, oldest first.
    std::vector<logged_request> requests() const;
    void clear_log();
    // Connections accepted so far, refused ones included.
    std::size_t connection_count() const;

    // The routes tests share beyond the site's own pages (test_routes.h).
    void add_test_routes();

    // The underlying server, for tests of the site itself that add routes
    // of their own; they are reached through port() like the site's own.
    // In-process sites only.
    httplib::Server& routes();

    // The data folder in the source tree.
    static std::string default_data_folder();

    struct impl;

private:
    std::unique_ptr<impl> impl_;
};

}  // namespace sample_site
