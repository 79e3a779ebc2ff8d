/*
 * Builds the small HTML pages that the mail links open. html_page is the common frame, and
 * message_page and reset_form_page fill its body. Escaping is split: the frame escapes the title,
 * and whoever builds a body escapes the text put into it.
 */
#include "service/accounts/account_pages.h"

namespace service {

// One pass over the input, so the & of an entity just written is not escaped again: "a<b" gives
// "a&lt;b".
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string html_page(std::string_view title, std::string_view body) {
    // The no-referrer tag matters because a link's token stands in the page's address, which a
    // browser could otherwise pass on as the referrer.
    std::string out =
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta name=\"referrer\" content=\"no-referrer\"><title>";
    out += html_escape(title);
    out +=
        "</title><style>body{font-family:sans-serif;max-width:28em;margin:3em auto;padding:0 1em;color:#222}"
        "input{display:block;width:100%;margin:.3em 0 1em;padding:.4em;box-sizing:border-box}"
        ".error{color:#b00}</style></head><body><h1>";
    out += html_escape(title);
    out += "</h1>\n";
    // Goes in as it is; escaping here would show the form's tags as text.
    out += body;
    out += "\n</body></html>\n";
    return out;
}

std::string message_page(std::string_view title, std::string_view text) {
    return html_page(title, "<p>" + html_escape(text) + "</p>");
}

std::string reset_form_page(std::string_view token, std::string_view error) {
    std::string body;
    if (!error.empty()) body += "<p class=\"error\">" + html_escape(error) + "</p>\n";
    // The hidden field carries the token into the POST, and the relative action keeps the page's
    // own host and path. The length attributes only guide the browser; the server checks the
    // password again.
    body +=
        "<form method=\"post\" action=\"reset\" autocomplete=\"off\">"
        "<input type=\"hidden\" name=\"t\" value=\"" +
        html_escape(token) +
        "\">"
        "<label>New password (8 to 20 characters)<input type=\"password\" name=\"pass\" minlength=\"8\" "
        "maxlength=\"20\" required autocomplete=\"new-password\"></label>"
        "<label>New password again<input type=\"password\" name=\"pass2\" minlength=\"8\" maxlength=\"20\" "
        "required autocomplete=\"new-password\"></label>"
        "<button type=\"submit\">Set the new password</button></form>";
    return html_page("Choose a new Kestrelo password", body);
}

}  // namespace service
