// kestrelo-datagram: seal a plaintext into a datagram text, or open one, from the command line.
//   kestrelo-datagram seal KEY_B64 STREAM_TAG NONCE_B64 < plaintext   > datagram
//   kestrelo-datagram open KEY_B64                       < datagram    > plaintext

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/envelope.h"

namespace {

// Wrong usage exits with 2 and a failed operation with 1, so a script can tell them apart.
int usage() {
    std::cerr << "usage: kestrelo-datagram seal KEY_B64 STREAM_TAG NONCE_B64 < plaintext\n"
                 "       kestrelo-datagram open KEY_B64 < datagram\n";
    return 2;
}

int fail(std::string_view message) {
    std::cerr << "kestrelo-datagram: " << message << "\n";
    return 1;
}

// Reads the raw stream buffer, so spaces and newlines are kept; a newline at the end of a
// plaintext is sealed with it.
std::string read_stdin() {
    std::cin >> std::noskipws;
    return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

// The sizes are checked before stdin is read, so a wrong argument fails without waiting for input.
int seal(std::string_view key_b64, std::string_view tag, std::string_view nonce_b64) {
    const auto key = net::base64_decode(key_b64);
    if (!key || key->size() != 32) return fail("KEY_B64 must be base64 of 32 bytes");
    const auto nonce = net::base64_decode(nonce_b64);
    if (!nonce || nonce->size() != 16) return fail("NONCE_B64 must be base64 of 16 bytes");
    if (tag.size() != net::kStreamTagSize) return fail("STREAM_TAG must be 24 characters");
    const std::string datagram = net::Aes256gcm::encrypt(read_stdin(), *key, *nonce, tag);
    // encrypt reports failure as an empty string.
    if (datagram.empty()) return fail("sealing failed");
    std::cout << datagram << "\n";
    return 0;
}

int open(std::string_view key_b64) {
    const auto key = net::base64_decode(key_b64);
    if (!key || key->size() != 32) return fail("KEY_B64 must be base64 of 32 bytes");
    std::string text = read_stdin();
    // Removes one line ending, "\n" or "\r\n", such as the newline that seal prints after the
    // datagram.
    if (text.ends_with('\n')) text.pop_back();
    if (text.ends_with('\r')) text.pop_back();
    const auto result = net::open_with_key(text, *key);
    if (!result) return fail(net::describe(result.drop));
    // No newline is added, so stdout holds exactly the opened text.
    std::cout << result.opened->text;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view command = argv[1];
    // argc counts the program name and the command too: 5 means three arguments for seal, 3 means
    // one for open.
    if (command == "seal" && argc == 5) return seal(argv[2], argv[3], argv[4]);
    if (command == "open" && argc == 3) return open(argv[2]);
    return usage();
}
