/*
 * Loads the shared envelope vectors, one JSON object per line, for tests that seal or open
 * datagrams and compare the result with a known one.
 */
#pragma once

// Test-only: the envelope vectors made by an independent AES-256-GCM implementation.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "net/base64.h"
#include "net/record.h"

namespace net::testing {

struct EnvelopeVector {
    Bytes key;
    Bytes iv;
    std::string sid;
    std::string plaintext;
    std::string datagram;
};

// Problems are reported with EXPECT because ASSERT cannot be used in a function that returns a
// value; a line that does not parse is reported and skipped.
inline std::vector<EnvelopeVector> envelope_vectors() {
    const std::string path = std::string(KESTRELO_TESTDATA_DIR) + "/envelope-vectors.jsonl";
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "missing " << path;
    std::vector<EnvelopeVector> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const auto j = parse_object(line);
        EXPECT_TRUE(j.has_value()) << line;
        if (!j) continue;
        EnvelopeVector v;
        // Bad base64 becomes an empty key, so the failure shows in the test that uses the vector.
        v.key = base64_decode(j->at("key").get<std::string>()).value_or(Bytes{});
        v.iv = base64_decode(j->at("iv").get<std::string>()).value_or(Bytes{});
        v.sid = j->at("sid").get<std::string>();
        v.plaintext = j->at("plaintext").get<std::string>();
        v.datagram = j->at("datagram").get<std::string>();
        out.push_back(std::move(v));
    }
    // Guards against a missing or cut file, with which a loop over the vectors would pass without
    // checking anything.
    EXPECT_GE(out.size(), 5u);
    return out;
}

inline std::string without_trailing_nuls(std::string s) {
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

}  // namespace net::testing
