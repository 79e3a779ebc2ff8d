/*
 * Checks and lower-cases e-mail addresses with plain character tests. email_ok() cuts the input at
 * its single "@" and hands the halves to local_ok() and domain_ok(), which both split them at dots
 * and judge the parts one by one. The parts are views into the caller's text, so no characters are
 * copied until normalise_email() builds its result.
 */
#include "service/accounts/email_address.h"

#include <vector>

namespace service {
namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool word(char c) { return letter(c) || digit(c) || c == '_' || c == '-'; }

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty part. That
// is how the callers notice doubled, leading and trailing dots.
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

bool all_word(std::string_view s) {
    for (char c : s)
        if (!word(c)) return false;
    return true;
}

bool local_ok(std::string_view local) {
    const auto atoms = split_dots(local);
    for (auto a : atoms)
        if (a.empty() || !all_word(a)) return false;
    if (atoms.size() > 1) return true;
    // A single atom of one character has to be a letter: "a" passes, "7" does not, while "7.7" has
    // two atoms and passed above.
    return local.size() >= 2 || (local.size() == 1 && letter(local[0]));
}

// 0 to 255, leading zeros allowed up to three digits.
bool octet_ok(std::string_view o) {
    if (o.empty() || o.size() > 3) return false;
    int v = 0;
    for (char c : o) {
        if (!digit(c)) return false;
        v = v * 10 + (c - '0');
    }
    return v <= 255;
}

bool domain_ok(std::string_view domain) {
    const auto labels = split_dots(domain);
    if (labels.size() == 4) {
        bool ip = true;
        for (auto l : labels) ip = ip && octet_ok(l);
        // Four labels that are not all octets can still be a host name, such as "a1.b2.c3.com", so
        // the checks go on.
        if (ip) return true;
    }
    if (labels.size() < 2) return false;
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        const auto l = labels[i];
        if (l.size() < 2 || !letter(l[0]) || !all_word(l)) return false;
    }
    const auto top = labels.back();
    if (top.size() < 2) return false;
    for (char c : top)
        if (!letter(c)) return false;
    return true;
}

}  // namespace

bool email_ok(std::string_view email) {
    if (email.empty() || email.size() > kMaxEmailLength) return false;
    const auto at = email.find('@');
    if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
    return local_ok(email.substr(0, at)) && domain_ok(email.substr(at + 1));
}

std::string normalise_email(std::string_view email) {
    std::string out(email);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace service
