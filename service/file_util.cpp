/*
 * Creates private directories, reads whole files and replaces files without leaving a half-written
 * target. A replacement is written to a temporary file, synced and only then renamed over the
 * target, and the directory is synced last so that the new name lasts too.
 */
#include "service/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace service {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void sync_dir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void ensure_private_dir(const std::string& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
    ::chmod(dir.c_str(), 0700);
}

void write_file_atomic(const std::string& path, const std::string& contents, unsigned mode) {
    const std::string tmp = path + ".tmp";
    // The umask can strip bits from the mode given here and a leftover temporary file keeps its
    // old one, so fchmod sets the mode again.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) fail("cannot create", tmp);
    ::fchmod(fd, static_cast<mode_t>(mode));
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            fail("cannot write", tmp);
        }
        // A write may take only part: of 10 bytes with 4 taken, the next call sends 6 from offset
        // 4.
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) fail("cannot sync", tmp);
    if (::rename(tmp.c_str(), path.c_str()) != 0) fail("cannot rename onto", path);
    sync_dir(std::filesystem::path(path).parent_path().string());
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file inserts nothing and only sets the failbit of out; str() still gives an empty
    // string, not nullopt.
    out << in.rdbuf();
    return out.str();
}

}  // namespace service
