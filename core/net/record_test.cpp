/*
 * Checks how JSON text becomes plain structs and goes back again. Most tests parse a literal with
 * parse_record and look at single fields, while parse_object gives the untyped tree, Codec and
 * field convert one value, and record_text writes. One split runs through them: text that is not a
 * well-formed object gives an empty optional, but a missing or mistyped value only leaves its
 * field at the default. Two local structs registered with NET_RECORD take the same path with
 * nested records, arrays and bytes.
 */
#include "net/record.h"

#include <gtest/gtest.h>

#include <string>

#include "net/core_replies.h"
#include "net/http_res.h"
#include "net/receive_base.h"
#include "net/request_record.h"

namespace net {
namespace {

TEST(Record, ReceiveBaseKeepsDefaultsForAbsentKeys) {
    const auto rb = parse_record<receive_Base>(R"({"part":"chat","counter":7,"payload":{"x":[1,2]}})");
    ASSERT_TRUE(rb.has_value());
    EXPECT_EQ(rb->part, "chat");
    EXPECT_EQ(rb->counter, 7);
    // "0" is also the key StreamOrder uses for the personal stream, so a message that names no id
    // is ordered there unless it arrives on a table stream.
    EXPECT_EQ(rb->id, "0");
    EXPECT_FALSE(rb->sender.has_value());
    EXPECT_FALSE(rb->game.has_value());
    EXPECT_EQ(rb->cc, 0);
}

TEST(Record, WrongTypesKeepTheirDefaults) {
    // One bad field must not fail the whole record. 2.5 has a fraction and 1e300 is out of range,
    // so both are refused.
    const auto rb = parse_record<receive_Base>(
        R"({"part":5,"status":"3","counter":2.5,"cc":4.0,"sender":null,"id":["x"],"game":{"a":1},"_v":1e300})");
    ASSERT_TRUE(rb.has_value());
    EXPECT_FALSE(rb->part.has_value());
    EXPECT_EQ(rb->status, 0);
    EXPECT_EQ(rb->counter, 0);
    EXPECT_EQ(rb->cc, 4);  // an integral float is a number like any other
    EXPECT_FALSE(rb->sender.has_value());
    EXPECT_EQ(rb->id, "0");
    EXPECT_FALSE(rb->game.has_value());
    EXPECT_EQ(rb->_v, 0);
}

TEST(Record, ARepeatedKeyMeansItsLastValue) {
    EXPECT_EQ(parse_record<receive_Base>(R"({"counter":5,"counter":7})")->counter, 7);
    // The earlier 5 must not survive: a later value of the wrong type puts the field back to its
    // default instead of being ignored.
    EXPECT_EQ(parse_record<receive_Base>(R"({"counter":5,"counter":"x"})")->counter, 0);
    EXPECT_EQ(parse_record<receive_Base>(R"({"id":"T","id":null})")->id, "0");
}

TEST(Record, OnlyAJsonObjectParses) {
    // Covers valid JSON that is not an object, cut-off text, text after the closing brace, and a
    // byte (0xff) that can't occur in UTF-8.
    for (const char* bad : {"", "[]", "5", "\"x\"", "{", "{\"a\":1}x", "{\"a\":}", "null", "{\"a\":\"\xff\"}"})
        EXPECT_FALSE(parse_record<receive_Base>(bad).has_value()) << bad;
    EXPECT_TRUE(parse_record<receive_Base>(" {} ").has_value());
}

// The tree keeps each value's kind as the writers and the mapping expect it, whatever the text's size.
TEST(Record, ParsedTreesKeepValueKinds) {
    // Non-negative integers are held as unsigned and negative ones as signed. The last number is
    // 2^64 - 1, which fits only the unsigned 64-bit kind.
    const auto j = parse_object(R"({"u":7,"n":-3,"f":2.5,"b":true,"z":null,"s":"\u0645\u0646","a":[1,{"k":"v"}],"big":18446744073709551615})");
    ASSERT_TRUE(j.has_value());
    EXPECT_TRUE((*j)["u"].is_number_unsigned());
    EXPECT_TRUE((*j)["n"].is_number_integer() && !(*j)["n"].is_number_unsigned());
    EXPECT_TRUE((*j)["f"].is_number_float());
    EXPECT_EQ((*j)["s"], "\u0645\u0646");
    EXPECT_EQ((*j)["a"][1]["k"], "v");
    EXPECT_EQ((*j)["big"].get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_TRUE((*j)["z"].is_null() && (*j)["b"] == true);

    // Past the size whose parsing buffers are kept between texts, and a nesting deeper than allowed.
    const std::string large = R"({"counter":3,"data":")" + std::string(200'000, 'x') + R"("})";
    EXPECT_EQ(parse_record<receive_Base>(large)->data->size(), 200'000u);
    // Parsed straight after the large text, to show that the large parse leaves nothing behind
    // that disturbs the next one.
    EXPECT_EQ(parse_record<receive_Base>(R"({"counter":4})")->counter, 4);
    const std::string deep = R"({"a":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_FALSE(parse_object(deep).has_value());
}

// A field the caller fills itself is never read, whatever it holds; the rest parse as before.
TEST(Record, ASkippedFieldStaysAtItsDefault) {
    // The skipped key comes as a string, as an object and as a wrong type, both before and after
    // counter.
    for (const char* text : {R"({"counter":9,"data":"x"})", R"({"counter":9,"data":{"Items":[1]}})", R"({"data":5,"counter":9})"}) {
        const auto rb = parse_record<receive_Base>(text, "data");
        ASSERT_TRUE(rb.has_value()) << text;
        EXPECT_FALSE(rb->data.has_value()) << text;
        EXPECT_EQ(rb->counter, 9) << text;
    }
    // Skipping a field does not excuse broken text: here the value is missing and the object never
    // closes, so the whole parse fails.
    EXPECT_FALSE(parse_record<receive_Base>(R"({"counter":9,"data":)", "data").has_value());
}

TEST(Record, IntegersMustFitTheirField) {
    int small = -1;
    unsigned char byte = 9;
    std::int64_t wide = -1;
    // A refused read returns false and leaves its target alone, which is why the targets start at
    // values no default would give. 5000000000 is over the int limit of 2147483647.
    EXPECT_FALSE(Codec<int>::read(Json(5000000000LL), small));
    EXPECT_FALSE(Codec<unsigned char>::read(Json(-1), byte));
    EXPECT_TRUE(Codec<std::int64_t>::read(Json(9223372036854775807LL), wide));
    EXPECT_EQ(small, -1);
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(wide, 9223372036854775807LL);
}

TEST(Record, CoreRepliesReadTheirFields) {
    const auto sync = parse_record<Sync>(R"({"part":"sync","name":"Ali","udp_resend_time":2,"coin":120})");
    ASSERT_TRUE(sync.has_value());
    EXPECT_EQ(sync->name, "Ali");
    EXPECT_EQ(sync->udp_resend_time, 2);
    EXPECT_EQ(sync->udp_client_send_rate, 1);  // absent: one copy
    EXPECT_EQ(sync->coin, 120);

    const auto t = parse_record<Time_>(R"({"time":1766462400000})");
    // This value needs more than 32 bits, so a narrower field would be refused and stay at its
    // default.
    EXPECT_EQ(t->time, 1766462400000);
    // StreamOrder::my_table_counter_res uses t_id to find the stream and l_c as the last message
    // number to ask for.
    const auto c = parse_record<my_t_c>(R"({"l_c":44,"t_id":"T"})");
    EXPECT_EQ(c->l_c, 44);
    EXPECT_EQ(c->t_id, "T");
    const auto h = parse_record<http_res>(R"({"res":1,"ip":"10.0.0.2","port":7000,"ttl":-1})");
    EXPECT_EQ(h->ip, "10.0.0.2");
    EXPECT_EQ(h->port, 7000);
    EXPECT_EQ(h->ttl, -1);
}

struct Seat {
    std::string user;
    int level = 0;
};
NET_RECORD(Seat, user, level)

struct Table {
    std::string t_id;
    std::vector<Seat> seats;
    std::optional<std::string> note;
    std::vector<std::string> names;
    Bytes key;
    Json rules;  // kept as it came
};
NET_RECORD(Table, t_id, seats, note, names, key, rules)

TEST(Record, NestedRecordsArraysAndBytesRoundTrip) {
    // The inner pair starts with a string, so the Json initializer list makes an object,
    // {"hands":7}, not an array.
    Table t{"T1", {{"u1", 3}, {"u2", 14}}, std::nullopt, {"a", "b"}, Bytes{1, 2, 3}, Json{{"hands", 7}}};
    const std::string text = record_text(t);
    // Keys follow the order given to NET_RECORD. The unset note is left out, not written as null,
    // and the bytes 1, 2, 3 become the base64 text AQID.
    EXPECT_EQ(text, R"({"t_id":"T1","seats":[{"user":"u1","level":3},{"user":"u2","level":14}],"names":["a","b"],"key":"AQID","rules":{"hands":7}})");
    const auto back = parse_record<Table>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->seats.size(), 2u);
    EXPECT_EQ(back->seats[1].user, "u2");
    EXPECT_EQ(back->key, (Bytes{1, 2, 3}));
    EXPECT_FALSE(back->note.has_value());
    EXPECT_EQ(back->rules.at("hands"), 7);
    // The streaming reader and the tree reader agree.
    EXPECT_EQ(record_text(record_from<Table>(*parse_object(text))), text);
}

TEST(Record, FieldHelperReadsOneKey) {
    const auto j = parse_object(R"({"res":11,"signup_cc":"x"})");
    int res = 0;
    std::int64_t signup_cc = 5;
    EXPECT_TRUE(field(*j, "res", res));
    EXPECT_FALSE(field(*j, "signup_cc", signup_cc));
    // res still holds 11 from the first read, so the check below also proves that an absent key
    // does not clear the target.
    EXPECT_FALSE(field(*j, "email", res));
    EXPECT_EQ(res, 11);
    EXPECT_EQ(signup_cc, 5);
}

TEST(Record, ReplyWrittenByTheServiceReadsBack) {
    receive_Base rb;
    rb.part = "card";
    rb.counter = 9;
    rb.sender = "u7";
    rb.table_id = "T";
    const auto text = record_text(rb);
    // Zeros and default strings are written, while optionals that were never set leave no key
    // behind.
    EXPECT_EQ(text, R"({"part":"card","status":0,"_v":0,"counter":9,"counter_t":0,"sender":"u7","cc":0,"id":"0","table_id":"T"})");
    const auto back = parse_record<receive_Base>(text);
    EXPECT_EQ(back->sender, "u7");
    EXPECT_FALSE(back->game.has_value());

    // The integer third argument picks the constructor that sets cc; a string there would pick the
    // one for a lost piece, which sets chunk_info.
    msg m(0, "0", 42, Bytes{9, 9}, 1000, "{\"cc\":42}");
    const auto mb = parse_record<msg>(record_text(m));
    EXPECT_EQ(mb->message, m.message);
    EXPECT_EQ(mb->cc, 42);
}

}  // namespace
}  // namespace net
