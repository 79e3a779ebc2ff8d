// The pieces accounts are made of: addresses, passwords, challenges and their pictures, counters,
// forms, pages, mail text and tokens.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "net/aes256gcm.h"
#include "service/accounts/account_forms.h"
#include "service/accounts/account_pages.h"
#include "service/accounts/challenge_image.h"
#include "service/accounts/challenge_store.h"
#include "service/accounts/email_address.h"
#include "service/accounts/mail.h"
#include "service/accounts/password.h"
#include "service/accounts/token.h"
#include "service/secure_random.h"
#include "service/tests/temp_dir.h"
#include "service/wire/window_counter.h"

namespace service {
namespace {

using testing::TempDir;

TEST(EmailAddress, FollowsTheClientsPattern) {
    struct Case {
        const char* email;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"a.b@example.com", true},
        {"x@10.0.0.1", true},
        {"x@255.255.255.255", true},
        {"x@256.1.1.1", false},
        {"ab@example.com", true},
        {"a@example.com", true},       // one letter alone
        {"1@example.com", false},      // one character alone must be a letter
        {"a-b_c@mail.example.co", true},
        {"a..b@example.com", false},
        {".ab@example.com", false},
        {"ab.@example.com", false},
        {"a@b", false},
        {"ab@example.c", false},       // top-level label of two letters or more
        {"ab@example.c0m", false},
        {"ab@1example.com", false},    // labels start with a letter
        {"ab@e.com", false},           // and have two characters or more
        {"ab@@example.com", false},
        {" ab@example.com", false},
        {"ab@example.com ", false},
        {"a+b@example.com", false},
        {"ab@exa mple.com", false},
        {"", false},
        {"\xd8\xb9\xd9\x84\xdb\x8c@example.com", false},  // letters beyond ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(email_ok(c.email), c.ok) << c.email;
    // 64 + 1 + 185 + 4 makes 254 characters, the longest accepted here; one more "b" tips it over.
    EXPECT_TRUE(email_ok(std::string(64, 'a') + "@" + std::string(185, 'b') + ".com"));
    EXPECT_FALSE(email_ok(std::string(64, 'a') + "@" + std::string(186, 'b') + ".com")) << "255 characters";
    // The part before the "@" is lowered as well as the domain.
    EXPECT_EQ(normalise_email("Ava.B@Example.COM"), "ava.b@example.com");
}

TEST(Password, IsEightToTwentyCharactersOfValidUtf8) {
    struct Case {
        std::string text;
        long length;
        bool ok;
    };
    // Shows that characters are counted, not bytes: `fa` twice plus "ab" is 14 bytes but 8
    // characters, and `fa` seven times is 42 bytes but 21 characters.
    const std::string fa = "\xd8\xb1\xd9\x85\xd8\xb2";  // three Persian letters, six bytes
    const std::vector<Case> cases = {
        {"seven77", 7, false},
        {"eight888", 8, true},
        {std::string(20, 'x'), 20, true},
        {std::string(21, 'x'), 21, false},
        {fa + fa + "ab", 8, true},
        {fa + fa + fa + fa + fa + fa + fa, 21, false},
        {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", -1, false},
        {"abcdefg\xc0\xaf", -1, false},         // overlong
        {"abcdefg\xed\xa0\x80", -1, false},     // a surrogate
        {"abcdefg\xf4\x90\x80\x80", -1, false}, // past U+10FFFF
        {"abcdefg\xe2\x82", -1, false},         // cut short
    };
    // Both functions run on the same text, so a length of -1 is always paired with a refusal.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
        EXPECT_EQ(password_ok(c.text), c.ok) << c.text;
    }
}

TEST(Password, HashesAreArgon2idWithTheirOwnSaltAndVerifyOnlyTheirPassword) {
    // 64 KiB, one pass and one lane keep the test quick; the prefix checked below shows the same
    // numbers.
    const PasswordHasher hasher({1, 64, 1});
    const std::string a = hasher.hash("correct-horse"), b = hasher.hash("correct-horse");
    EXPECT_EQ(a.rfind("$argon2id$v=19$m=64,t=1,p=1$", 0), 0u) << a;
    EXPECT_NE(a, b) << "a salt per hash";
    EXPECT_TRUE(hasher.verify(a, "correct-horse"));
    EXPECT_TRUE(hasher.verify(b, "correct-horse"));
    EXPECT_FALSE(hasher.verify(a, "correct-horsf"));
    EXPECT_FALSE(hasher.verify(a, ""));
    EXPECT_FALSE(hasher.verify("", "correct-horse"));
    // An Argon2i hash fails on its prefix, before libargon2 sees it.
    EXPECT_FALSE(hasher.verify("$argon2i$v=19$m=64,t=1,p=1$c2FsdHNhbHQ$aGFzaA", "correct-horse"));
    // Four characters short, the stored hash no longer matches; it must give false and not throw.
    EXPECT_FALSE(hasher.verify(a.substr(0, a.size() - 4), "correct-horse"));
    // Another cost reads its parameters from the hash.
    const PasswordHasher other({2, 128, 1});
    // `a` was made with 64 KiB and this hasher is set to 128, so success shows that the hash's own
    // parameters are used.
    EXPECT_TRUE(other.verify(a, "correct-horse"));
    // There is no result to check; the call only has to return without throwing.
    hasher.verify_nothing("anything");
}

// The steps share one store and run in order, and some lean on what the step before left behind:
// "used up" has meaning only after "right". Adding or moving a step can change the verdicts that
// follow.
TEST(ChallengeStore, AnswersAreSingleUseBoundToTheirHolderAndExpire) {
    using V = ChallengeStore::Verdict;
    // Room for three answers, each living 1000 ms.
    ChallengeStore store(3, 1000);
    struct Step {
        const char* what;
        // Left empty where a step checks the state left by the one before.
        std::function<void(ChallengeStore&)> before;
        std::string holder, typed;
        std::int64_t now;
        V expect;
    };
    // An answer put at 0 still counts at 999 and is gone at 1000, so the end of its life is
    // exclusive.
    const std::vector<Step> steps = {
        {"never asked", {}, "d:a", "ABCDE", 0, V::missing},
        {"right", [](ChallengeStore& s) { s.put("d:a", "ABCDE", 0); }, "d:a", "ABCDE", 10, V::right},
        {"used up", {}, "d:a", "ABCDE", 20, V::missing},
        {"lower case and spaces", [](ChallengeStore& s) { s.put("d:a", "ABCDE", 0); }, "d:a", "  abcde\t", 10, V::right},
        {"wrong uses it up", [](ChallengeStore& s) { s.put("d:a", "ABCDE", 0); }, "d:a", "ABCDF", 10, V::wrong},
        {"after the wrong one", {}, "d:a", "ABCDE", 10, V::missing},
        {"another holder's", [](ChallengeStore& s) { s.put("d:b", "ABCDE", 0); }, "d:a", "ABCDE", 10, V::missing},
        {"still there for its own", {}, "d:b", "ABCDE", 10, V::right},
        {"a shorter answer", [](ChallengeStore& s) { s.put("d:a", "ABCDE", 0); }, "d:a", "ABCD", 10, V::wrong},
        {"just before expiry", [](ChallengeStore& s) { s.put("d:a", "ABCDE", 0); }, "d:a", "ABCDE", 999, V::right},
        {"expired", [](ChallengeStore& s) { s.put("d:a", "ABCDE", 0); }, "d:a", "ABCDE", 1000, V::missing},
        {"replaced by a newer one",
         [](ChallengeStore& s) {
             s.put("d:a", "ABCDE", 0);
             // The second put replaces the first for the same holder, so the old answer is wrong
             // rather than missing.
             s.put("d:a", "XYZ34", 0);
         },
         "d:a", "ABCDE", 10, V::wrong},
    };
    for (const auto& s : steps) {
        // Calling an empty std::function would throw, hence the test.
        if (s.before) s.before(store);
        EXPECT_EQ(store.take(s.holder, s.typed, s.now), s.expect) << s.what;
    }
    // Bounded: the oldest gives way.
    ChallengeStore small(2, 1000);
    EXPECT_FALSE(small.put("d:1", "AAAAA", 0));
    EXPECT_FALSE(small.put("d:2", "AAAAA", 1));
    // put returns true when a live answer had to make room. Here "d:1" is the oldest and leaves,
    // so "d:2" and "d:3" remain.
    EXPECT_TRUE(small.put("d:3", "AAAAA", 2));
    EXPECT_EQ(small.size(), 2u);
    EXPECT_EQ(small.take("d:1", "AAAAA", 3), V::missing);
    EXPECT_EQ(small.take("d:3", "AAAAA", 3), V::right);
    // Expired ones leave first without counting as evictions.
    EXPECT_FALSE(small.put("d:4", "AAAAA", 5000));
    EXPECT_EQ(small.size(), 1u);
}

TEST(WindowCounter, CountsPerKeyInWindowsAndForgetsTheLeastRecentKey) {
    // Three events per key in a window of 1000 ms, with at most two keys remembered.
    WindowCounter c(3, 1000, 2);
    // take both counts the event and says whether it fits, so the first three pass and the fourth
    // is refused.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.take("a", 100)) << i;
    EXPECT_FALSE(c.take("a", 200));
    // The first event came at 100, so 1099 is the last moment of its window and 1100 begins a new
    // one.
    EXPECT_TRUE(c.full("a", 1099));
    EXPECT_FALSE(c.full("a", 1100)) << "the window started at the first event";
    EXPECT_TRUE(c.take("a", 1100));
    c.add("b", 1100);
    c.clear("a");
    EXPECT_FALSE(c.full("a", 1100));
    for (int i = 0; i < 3; ++i) c.add("x", 1200);
    EXPECT_TRUE(c.full("x", 1200));
    c.add("y", 1200);
    c.add("z", 1200);  // two keys at most: x goes
    EXPECT_EQ(c.tracked(), 2u);
    // A forgotten key loses its count: "x" was full two lines of keys ago and now starts from
    // nothing.
    EXPECT_FALSE(c.full("x", 1200));
}

// `dark` stands in for the amount of ink, so the tests can tell that something was drawn without
// reading the characters.
struct Pixels {
    int width = 0, height = 0;
    std::size_t dark = 0;
};

// A PNG that cannot be decoded gives zero sizes and no dark pixels, which then fails the size
// checks instead of crashing.
Pixels decode(const std::string& png) {
    struct Reader {
        const std::string* s;
        std::size_t at = 0;
    } r{&png};
    // cairo pulls the data through the callback piece by piece. The lambda captures nothing, so it
    // converts to the function pointer that cairo takes.
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* p, unsigned char* out, unsigned int n) {
            auto* rd = static_cast<Reader*>(p);
            // A request past the end is an error; copying a part would leave the rest of cairo's
            // buffer unset.
            if (rd->at + n > rd->s->size()) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(out, rd->s->data() + rd->at, n);
            rd->at += n;
            return CAIRO_STATUS_SUCCESS;
        },
        &r);
    Pixels px;
    // cairo returns a surface object even on failure, so the status must be checked before its
    // pixels are read. That object is destroyed in both cases.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        px.width = cairo_image_surface_get_width(s);
        px.height = cairo_image_surface_get_height(s);
        // Rows may be padded, so the next row starts a stride further on, not width times four.
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x) {
                const auto* p = data + y * stride + x * 4;
                // Three colour bytes that average below 110 count as dark: 100, 100, 100 sums to
                // 300 and counts, 110, 110, 110 sums to 330 and does not.
                if (p[0] + p[1] + p[2] < 3 * 110) ++px.dark;
            }
    }
    cairo_surface_destroy(s);
    return px;
}

TEST(ChallengeImage, IsAPngWithTheCharactersDrawnAndDiffersEveryTime) {
    const std::string a = render_challenge_png("K7PXM", 1), b = render_challenge_png("K7PXM", 2);
    EXPECT_EQ(a, render_challenge_png("K7PXM", 1)) << "the seed is all the randomness";
    EXPECT_NE(a, b);
    const Pixels pa = decode(a);
    EXPECT_EQ(pa.width, kChallengeWidth);
    EXPECT_EQ(pa.height, kChallengeHeight);
    // Background and speckles alone leave few dark pixels; five strokes characters add many.
    const Pixels blank = decode(render_challenge_png("", 1));
    // Compared with an empty picture from the same seed, so the background does not count towards
    // the difference.
    EXPECT_GT(pa.dark, blank.dark + 600) << pa.dark << " vs " << blank.dark;
    // Each character adds its strokes to the very same background and noise.
    for (char c : kChallengeAlphabet) {
        EXPECT_TRUE(challenge_can_draw(c)) << c;
        // Seed 3 on both sides leaves the character as the only difference. The margin of 80 is
        // for one character, where the test above wants 600 for five.
        EXPECT_GT(decode(render_challenge_png(std::string(1, c), 3)).dark, decode(render_challenge_png("", 3)).dark + 80) << c;
    }
    for (char c : std::string_view("IOQ015?a ")) EXPECT_FALSE(challenge_can_draw(c)) << c;
}

TEST(Token, IsUrlSafeRandomAndOfOneShape) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string t = new_token();
        EXPECT_TRUE(token_shape_ok(t)) << t;
        // insert reports false for a token already in the set, so a repeat among the fifty fails.
        EXPECT_TRUE(seen.insert(t).second);
    }
    // Wrong lengths, and characters of markup or plain base64 that a base64url token cannot hold.
    for (const char* bad : {"", "short", "<script>alert(1)</script>................",
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA+"})
        EXPECT_FALSE(token_shape_ok(bad)) << bad;
    const std::string text = random_text("AB", 1000);
    EXPECT_EQ(text.size(), 1000u);
    EXPECT_EQ(text.find_first_not_of("AB"), std::string::npos);
    // About 500 of 1000 draws should be "A", with a standard deviation near 16. A fair source
    // therefore stays above 400 in practice, while a badly skewed one fails.
    EXPECT_GT(std::count(text.begin(), text.end(), 'A'), 400);
}

TEST(AccountForms, RefuseWhatTheClientNeverSends) {
    // The argument of NewKey is the length in bytes. These four lengths are ones the parsers
    // accept, and the bad cases below move away from them.
    const std::string sid = net::Aes256gcm::NewKey(18), key = net::Aes256gcm::NewKey(32),
                      key2 = net::Aes256gcm::NewKey(220), reset_sid = net::Aes256gcm::NewKey(40);
    // A complete, valid form; the bad ones are made from it.
    const FormFields signin = {{"sid", sid}, {"email", "Ava@Example.com"}, {"pass", "p a+ss"}, {"key", key},
                               {"key2", key2}, {"_v", "20"}, {"d", "phone"}};
    std::string error;
    const auto ok = parse_signin_form(signin, error);
    ASSERT_TRUE(ok) << error;
    // The address comes out in lower case, while the password below keeps its space and plus sign.
    EXPECT_EQ(ok->email, "ava@example.com");
    EXPECT_EQ(ok->password, "p a+ss") << "a password is taken as typed";
    EXPECT_EQ(ok->version, 20);

    // Takes the form by value, so `signin` stays whole. It removes each field of that name and
    // adds the new value at the end; nullopt leaves the field out.
    auto with = [&](FormFields f, const std::string& name, std::optional<std::string> value) {
        std::erase_if(f, [&](const auto& kv) { return kv.first == name; });
        if (value) f.emplace_back(name, *value);
        return f;
    };
    struct Case {
        const char* what;
        FormFields form;
    };
    // Each form differs from `signin` in one respect, so a refusal can be put down to that change.
    const std::vector<Case> bad = {
        {"no sid", with(signin, "sid", std::nullopt)},
        {"sid of a reset", with(signin, "sid", reset_sid)},
        {"key of 31 bytes", with(signin, "key", net::Aes256gcm::NewKey(31))},
        {"second secret of 15 bytes", with(signin, "key2", net::Aes256gcm::NewKey(15))},
        {"second secret of 1025 bytes", with(signin, "key2", net::Aes256gcm::NewKey(1025))},
        {"no password", with(signin, "pass", std::nullopt)},
        {"password of 257 bytes", with(signin, "pass", std::string(257, 'p'))},
        {"version in words", with(signin, "_v", "twenty")},
        {"device of 257 bytes", with(signin, "d", std::string(257, 'd'))},
        {"a repeated field", [&] { auto f = signin; f.emplace_back("email", "b@example.com"); return f; }()},
    };
    for (const auto& c : bad) {
        // Cleared first, so text found afterwards was set by this call and not by the case before.
        error.clear();
        EXPECT_FALSE(parse_signin_form(c.form, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    error.clear();
    EXPECT_TRUE(parse_challenge_form({{"d", "phone"}}, error)) << error;
    // The device must be present and not empty.
    EXPECT_FALSE(parse_challenge_form({{"d", ""}}, error));
    error.clear();
    EXPECT_TRUE(parse_guest_form({{"sid", sid}, {"key", key}, {"key2", key2}, {"cap", "abcde"}, {"d", "p"}}, error)) << error;
    error.clear();
    EXPECT_FALSE(parse_guest_form({{"sid", sid}, {"key", key}, {"key2", key2}, {"d", "p"}}, error)) << "no answer";
    // Sids of 33 and 51 bytes pass here while 32 and 52 fail below, which pins both ends of the
    // range. The 18 bytes of a sign-in sid lie outside it, so the two kinds cannot be mixed up.
    for (std::size_t n : {33u, 40u, 51u}) {
        error.clear();
        EXPECT_TRUE(parse_reset_challenge_form({{"sid", net::Aes256gcm::NewKey(n)}}, error)) << n;
    }
    for (std::size_t n : {18u, 32u, 52u}) {
        error.clear();
        EXPECT_FALSE(parse_reset_challenge_form({{"sid", net::Aes256gcm::NewKey(n)}}, error)) << n;
    }
    error.clear();
    const auto reset = parse_reset_form({{"sid", reset_sid}, {"email", "AVA@x.io"}, {"cap", "K"}}, error);
    ASSERT_TRUE(reset) << error;
    EXPECT_EQ(reset->email, "ava@x.io");
    error.clear();
    const std::string token = new_token();
    // Unknown fields are ignored. value_or turns a refusal into a plain mismatch instead of an
    // exception.
    EXPECT_EQ(parse_link_token({{"t", token}, {"other", "x"}}, error).value_or(""), token);
    // One character more makes 44, which the shape check refuses.
    EXPECT_FALSE(parse_link_token({{"t", token + "A"}}, error));
    // A repeated field is refused even when both values agree.
    EXPECT_FALSE(parse_link_token({{"t", token}, {"t", token}}, error));
    error.clear();
    // The parser does not compare the two passwords or judge their length: "a" and "b" pass, and
    // only a missing field is an error.
    EXPECT_TRUE(parse_new_password_form({{"t", token}, {"pass", "a"}, {"pass2", "b"}}, error)) << error;
    EXPECT_FALSE(parse_new_password_form({{"t", token}, {"pass", "a"}}, error));

    // A value of the wrong JSON type reads as empty and does not throw.
    const auto fields = read_signup_fields(net::Json{{"email", "A@B.CD"}, {"pass", 12}});
    EXPECT_EQ(fields.email, "a@b.cd");
    EXPECT_EQ(fields.password, "") << "a number is no password";
}

TEST(AccountPages, EscapeWhatTheyEcho) {
    // One string with the five characters that need escaping in HTML text and quoted attributes.
    EXPECT_EQ(html_escape(R"(<a href="x">'&'</a>)"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    const std::string page = reset_form_page("\"><script>x</script>", "<b>bad</b>");
    // The test relies on the page having no script or bold tag of its own, so a match could only
    // come from the echoed values.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // The first value must still be there in escaped form; a page that dropped it would pass the
    // two checks above.
    EXPECT_NE(page.find("value=\"&quot;&gt;&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(message_page("<t>", "<p>").find("<t>"), std::string::npos);
}

TEST(Mail, MessagesHaveTheirHeadersAndCrlfLines) {
    const Mail m{"ava@example.com", "Confirm", "Hello,\n\nhttps://x/confirm?t=abc\n", "confirm"};
    // 1,700,000,000,000 ms is second 1,700,000,000, which is the Tuesday checked below.
    const std::string text = format_message(m, "game@example.org", 1'700'000'000'000, "<id@example.org>");
    // rfind from position 0 matches only at the start, so this fixes the order of the first three
    // headers as well as their text.
    EXPECT_EQ(text.rfind("From: Kestrelo <game@example.org>\r\nTo: <ava@example.com>\r\nSubject: Confirm\r\n", 0), 0u);
    EXPECT_NE(text.find("Date: Tue, 14 Nov 2023 22:13:20 +0000\r\n"), std::string::npos);
    EXPECT_NE(text.find("Message-ID: <id@example.org>\r\n"), std::string::npos);
    // The first empty line ends the headers; the one inside the text must survive as an empty CRLF
    // line.
    EXPECT_NE(text.find("\r\n\r\nHello,\r\n\r\nhttps://x/confirm?t=abc\r\n"), std::string::npos);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        }

    TempDir dir;
    ManualClock clock;
    std::vector<std::string> lines;
    // Log lines are kept so that the last check can search them.
    auto outbox = make_outbox_sender(dir.file("outbox"), "game@example.org", clock,
                                     [&](std::string_view l) { lines.emplace_back(l); });
    // The outbox does not use the `waiting` callback, so an empty one will do. The manual clock
    // stands still between the two sends, so the names must differ by sequence and random part.
    EXPECT_TRUE(outbox->send(m, {}));
    EXPECT_TRUE(outbox->send(m, {}));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("outbox"))) names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    for (const auto& n : names) {
        EXPECT_EQ(n.rfind(std::to_string(clock.now_ms()) + "-", 0), 0u) << n;
        // "-confirm.eml" is 12 characters long.
        EXPECT_EQ(n.substr(n.size() - 12), "-confirm.eml") << n;
        struct stat st{};
        ASSERT_EQ(::stat((dir.file("outbox") + "/" + n).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "messages hold tokens";
    }
    // The link's token is in the message file but must not reach the log.
    for (const auto& l : lines) EXPECT_EQ(l.find("t=abc"), std::string::npos) << l;
}

}  // namespace
}  // namespace service
