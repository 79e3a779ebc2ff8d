// Parsers of outside text: client requests and addresses.
#include <gtest/gtest.h>

#include "service/wire/advertise.h"
#include "service/wire/http_request.h"
#include "service/wire/request.h"

namespace service {
namespace {

using K = Request::Kind;

// Each row runs through parse_request with its text streamed into every check, so a failure names
// the input. Rows give zero or an empty string for fields their kind does not fill: the lost
// branch returns before cc is read, so those rows expect cc 0.
TEST(ParseRequest, AcceptsEachKindTheClientSends) {
    struct Case {
        const char* text;
        K kind;
        std::int64_t cc, counter;
        int piece;
        const char* table;
    };
    const std::vector<Case> cases = {
        {R"({"cc":7,"part":"time"})", K::time, 7, 0, 0, ""},
        {R"({"cc":8,"part":"sync","t":1700000000123})", K::ordinary, 8, 0, 0, ""},
        {R"({"cc":99999,"part":"i_am_be","t":5})", K::ordinary, 99999, 0, 0, ""},
        {R"({"cc":9,"counter":3,"t_id":"abc","part":"my_t_c","t":1})", K::ordinary, 9, 3, 0, ""},
        {R"({"counter":12,"part":"lost"})", K::lost_message, 0, 12, 0, ""},
        {R"({"counter":4,"id":"TTTTTTTTTTTTTTTTTTTTTTTT","part":"lost"})", K::lost_table, 0, 4, 0, "TTTTTTTTTTTTTTTTTTTTTTTT"},
        {R"({"counter":"31/2","part":"lost"})", K::lost_piece, 0, 31, 2, ""},
        {R"({"cc":10,"req":"1","part":0,"t":1})", K::ordinary, 10, 0, 0, ""},  // the users count's part
    };
    for (const auto& c : cases) {
        auto r = parse_request(c.text);
        // ASSERT leaves the test on an empty optional, because the checks below dereference r; the
        // rows after it then go unchecked.
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->kind, c.kind) << c.text;
        EXPECT_EQ(r->cc, c.cc) << c.text;
        // parse_request reads counter only for lost requests. The "my_t_c" row sends counter 3,
        // yet r->counter stays 0, so ordinary rows skip this comparison.
        if (c.kind != K::ordinary) {
            EXPECT_EQ(r->counter, c.counter) << c.text;
        }
        // For the text counter "31/2" the part before the slash lands in counter as 31 and the
        // part after it in piece as 2.
        EXPECT_EQ(r->piece, c.piece) << c.text;
        EXPECT_EQ(r->table, c.table) << c.text;
    }
}

// The texts cover the JSON level, the part, the cc and t rules, and then the three lost forms. A
// new rule in parse_request needs a text here that breaks that rule alone, or another refusal
// could hide its absence.
TEST(ParseRequest, RefusesEverythingElse) {
    const std::vector<const char*> bad = {
        "",
        "not json",
        "[1,2]",
        R"({"cc":1})",                                   // no part
        R"({"cc":1,"part":""})",                         // empty part
        R"({"cc":1,"part":7,"t":1})",                    // part not a string
        R"({"part":"sync","t":1})",                      // no cc
        R"({"cc":0,"part":"sync","t":1})",               // cc out of range
        R"({"cc":100000,"part":"sync","t":1})",          //
        R"({"cc":-3,"part":"time"})",                    //
        R"({"cc":"5","part":"time"})",                   // cc as text
        R"({"cc":1.5,"part":"time"})",                   //
        R"({"cc":5,"part":"sync"})",                     // ordinary request without t
        R"({"cc":5,"part":"sync","t":"now"})",           //
        R"({"part":"lost"})",                            // lost without counter
        R"({"counter":0,"part":"lost"})",                //
        R"({"counter":3,"cc":1,"part":"lost"})",         // lost requests carry no cc
        R"({"counter":3,"part":"lost","t":1})",          // nor t
        R"({"counter":"3","part":"lost"})",              // piece without index
        R"({"counter":"3/0","part":"lost"})",            //
        R"({"counter":"3/257","part":"lost"})",          // beyond the largest split
        R"({"counter":"x/1","part":"lost"})",            //
        R"({"counter":"3/1/2","part":"lost"})",          //
        R"({"counter":"3/1","id":"T","part":"lost"})",   // pieces are personal-stream only
        R"({"counter":3,"id":"","part":"lost"})",        //
        R"({"counter":3,"id":5,"part":"lost"})",         //
        R"({"cc":1,"part":"time"} trailing)",            //
        "{\"cc\":1,\"part\":\"time\"",                   // unterminated
    };
    // EXPECT keeps the loop going, so one run lists every text that was wrongly accepted. No
    // reason string is passed, so which rule refused a text is not checked.
    for (const char* text : bad) EXPECT_FALSE(parse_request(text)) << text;
    // 65 letters are one more than kMaxPartLength allows, while cc and t are valid, so only the
    // length can cause the refusal.
    EXPECT_FALSE(parse_request(R"({"cc":1,"t":1,"part":")" + std::string(65, 'p') + "\"}"));
}

// Port 0 means the text named none. An IPv6 address holds colons itself, so a port can follow it
// only outside brackets: "::1" is all host, while "[::1]:7" splits into "::1" and 7.
TEST(Advertise, HostAndOptionalPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true, "127.0.0.1", 0}, {"10.0.0.2:9000", true, "10.0.0.2", 9000},
        {"game.example", true, "game.example", 0}, {"[::1]:7", true, "::1", 7}, {"::1", true, "::1", 0},
        {"[::1]", true, "::1", 0}, {":9000", false, "", 0}, {"h:x", false, "", 0}, {"h:70000", false, "", 0},
        {"[::1]x", false, "", 0}, {"", false, "", 0},
    };
    for (const auto& c : cases) {
        auto hp = parse_host_port(c.text);
        // Presence is compared first and fatally, so hp is dereferenced below only when it holds a
        // value.
        ASSERT_EQ(hp.has_value(), c.ok) << c.text;
        // Refused rows have no result to compare; their host and port are fillers.
        if (!c.ok) continue;
        EXPECT_EQ(hp->host, c.host) << c.text;
        EXPECT_EQ(hp->port, c.port) << c.text;
    }
    // The wildcard address names no single host to connect to, so loopback is expected in its
    // place.
    EXPECT_EQ(reachable_host("0.0.0.0"), "127.0.0.1");
    // Joining puts the brackets back, which gives the form the "[::1]:7" row above reads.
    EXPECT_EQ(join_host_port("::1", 5), "[::1]:5");
}


TEST(ParseHttpRequest, ReadsWholeRequestsAndWaitsForTheRest) {
    using S = HttpRequestParse::State;
    // The text covers several rules at once: %75 decodes to "u", the query is split from the path,
    // a header name is matched in lower case, and the length 7 is exactly that of "sid=a&b".
    const std::string post =
        "POST /app%75p?x=1 HTTP/1.1\r\nHost: h\r\ncontent-type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 7\r\n\r\nsid=a&b";
    // The whole request is 114 bytes and still completes under the limit of 100, so the limit does
    // not count the head.
    auto r = parse_http_request(post + "GET / HTTP/1.1\r\n\r\n", 100);
    ASSERT_EQ(r.state, S::complete);
    // The caller finds the next request by skipping this many bytes; one too many or too few would
    // spoil the parse that follows.
    EXPECT_EQ(r.consumed, post.size()) << "the next pipelined request stays";
    EXPECT_EQ(r.request.method, "POST");
    EXPECT_EQ(r.request.path, "/appup");
    EXPECT_EQ(r.request.query, "x=1");
    EXPECT_EQ(r.request.content_type, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.request.body, "sid=a&b");
    // HTTP/1.1 keeps the connection open unless a header says otherwise, and this request has no
    // Connection header.
    EXPECT_TRUE(r.request.keep_alive);

    // The cuts leave nothing, part of the request line, and a complete head whose body lacks its
    // last byte. None of them is an error, only a reason to read on.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, post.size() - 1})
        EXPECT_EQ(parse_http_request(post.substr(0, cut), 100).state, S::need_more) << cut;
    // A client that sends this Expect header may hold back its body until it gets the interim
    // reply, so the parser must report that one is due as well as asking for more bytes.
    const auto waiting = parse_http_request("POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", 100);
    EXPECT_EQ(waiting.state, S::need_more);
    EXPECT_TRUE(waiting.send_continue);

    struct Keep {
        const char* head;
        bool keep_alive;
    };
    // The default depends on the version: 1.1 stays open unless told to close, and 1.0 closes
    // unless told to keep alive. The mixed-case value checks that the option is matched without
    // regard to case.
    for (const Keep& k : std::vector<Keep>{{"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
                                           {"GET / HTTP/1.0\r\n\r\n", false},
                                           {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true}})
        EXPECT_EQ(parse_http_request(k.head, 100).request.keep_alive, k.keep_alive) << k.head;
}

TEST(ParseHttpRequest, RefusesWhatItCannotServe) {
    struct Case {
        // An owning string, because the last row is put together at run time.
        std::string in;
        int status;
    };
    // Malformed heads give 400, a chunked body without a length 411, and an announced body of 101
    // bytes against the limit of 100 gives 413 before any of it arrives. The last row never ends
    // its head, yet must be refused with 431: asking for more would let the buffer grow without
    // bound.
    const std::vector<Case> cases = {
        {"GET\r\n\r\n", 400},
        {"GET / HTTP/2\r\n\r\n", 400},
        {"GET nopath HTTP/1.1\r\n\r\n", 400},
        {"GET / x HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nX: " + std::string(kMaxHeaderBytes, 'a'), 431},
    };
    for (const auto& c : cases) {
        const auto r = parse_http_request(c.in, 100);
        // The text is cut to 60 characters because the last row is longer than kMaxHeaderBytes.
        EXPECT_EQ(r.state, HttpRequestParse::State::refused) << c.in.substr(0, 60);
        EXPECT_EQ(r.status, c.status) << c.in.substr(0, 60);
    }
}

}  // namespace
}  // namespace service
