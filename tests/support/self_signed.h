#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A throwaway TLS identity for test servers: an ECDSA P-256 key and a self-signed certificate whose
// subject alternative names are `dns_names` and `ip_addresses`.
struct SelfSigned {
    std::string cert_pem;
    std::string key_pem;
    std::string pin;  // "sha256//" + base64 of the SHA-256 of the public key (libcurl pin syntax)
};

SelfSigned make_self_signed(const std::vector<std::string>& dns_names, const std::vector<std::string>& ip_addresses);

// Writes `text` to a new file under the system temp folder and returns its path.
std::string write_temp_file(const std::string& name, const std::string& text);

}  // namespace testsupport
