// Reading regular files only: a device may never end and reports no length, opening a pipe
// would wait for a writer (hence opened without waiting; a regular file reads the same), and a
// directory holds no text. Header-only, so that libraries which link nothing else (the XML
// library) read files the same way as the rest.
#pragma once

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

class RegularFile {
public:
    // Opens `path` when it names a regular file. Otherwise `error()` answers the open's errno,
    // or 0 when the path names something that is not a regular file.
    explicit RegularFile(const char* path) {
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        size_ = static_cast<std::size_t>(info.st_size);
    }
    ~RegularFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }
    // The length the file had when opened.
    std::size_t size() const { return size_; }

    // Appends at most `limit` bytes to `bytes`, fewer when the file ends first. False when a
    // read failed (`error()` then answers its errno).
    template <typename Bytes> bool read(Bytes& bytes, std::size_t limit) {
        char chunk[65536];
        std::size_t total = 0;
        while (total < limit) {
            const std::size_t want = limit - total < sizeof chunk ? limit - total : sizeof chunk;
            const ssize_t n = ::read(fd_, chunk, want);
            if (n == 0) return true;
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return false;
            }
            bytes.append(chunk, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_ = -1;
    int error_ = 0;
    std::size_t size_ = 0;
};

} // namespace platform
