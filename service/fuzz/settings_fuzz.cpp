// Settings read from outside: a stake table file and an advertised address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/config.h"
#include "service/wire/advertise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto rows = service::parse_stake_table(text, error)) {
        // Titles cannot hold commas (they split the line), so the text sent has seven fields a row.
        const std::string sent = service::stake_table_text(*rows);
        std::size_t commas = 0;
        for (char c : sent) commas += c == ',';
        if (commas + 1 != rows->size() * 7) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    if (auto hp = service::parse_host_port(text)) {
        if (hp->host.empty() || hp->port < 0 || hp->port > 65535) __builtin_trap();
    }
    return 0;
}
