#pragma once

#include <optional>
#include <string>

namespace service {

// Creates the directory (and parents) readable only by the owner when it does not exist.
void ensure_private_dir(const std::string& dir);

// Writes to a temporary file beside `path`, syncs it and renames it over `path`, then syncs the
// directory: readers see the old contents or the new, never a part. Throws std::runtime_error.
void write_file_atomic(const std::string& path, const std::string& contents, unsigned mode);

std::optional<std::string> read_file(const std::string& path);

}  // namespace service
