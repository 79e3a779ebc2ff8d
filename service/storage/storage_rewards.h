#pragma once

#include <string_view>

namespace service {

// The rewarded videos' table: a grant is handed out when a video may be shown and credited at most
// once; the credited rows are what the waiting time and the daily caps count.
inline constexpr std::string_view kRewardsMigration = R"sql(
CREATE TABLE ad_grants (
  token       TEXT    PRIMARY KEY,
  user_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device      TEXT    NOT NULL,  -- the device's own identifier (else its row id): caps hold across accounts
  created_ms  INTEGER NOT NULL,
  expires_ms  INTEGER NOT NULL,
  used_ms     INTEGER,
  credited_ms INTEGER,
  amount      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ad_grants_by_user ON ad_grants(user_id, credited_ms);
CREATE INDEX ad_grants_by_device ON ad_grants(device, credited_ms);
)sql";

}  // namespace service
