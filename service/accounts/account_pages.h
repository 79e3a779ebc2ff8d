#pragma once

#include <string>
#include <string_view>

namespace service {

// Text for HTML: & < > " ' become entities, so nothing echoed can open a tag or leave an attribute.
std::string html_escape(std::string_view text);

// A complete page: `title` is escaped, `body` is HTML already.
std::string html_page(std::string_view title, std::string_view body);
// A page with one escaped paragraph.
std::string message_page(std::string_view title, std::string_view text);
// The new-password form the reset link opens; posts back to "reset" with the token.
std::string reset_form_page(std::string_view token, std::string_view error);

}  // namespace service
