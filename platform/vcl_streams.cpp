/*
 * Byte streams built on four virtuals, Read, Write, Seek and SetSize, from which TStream derives
 * the position, size, remaining bytes, checked whole-buffer moves and copying. TMemoryStream keeps
 * a byte vector and a position that may lie past its end. TFileStream wraps a POSIX descriptor
 * opened through openWithoutWaiting, so opening never blocks on a pipe and a directory is refused.
 * Positions are always read back through Seek(0, Current).
 */
#include "platform/vcl_streams.h"

#include "platform/vcl_exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

// The size is found by seeking to the end and back. When the descriptor cannot seek, both seeks
// fail and the size comes out as -1, which LoadFromStream checks.
std::int64_t TStream::GetSize() {
    const std::int64_t position = GetPosition();
    const std::int64_t size = Seek(0, SeekOrigin::End);
    Seek(position, SeekOrigin::Beginning);
    return size;
}

std::int64_t TStream::GetRemaining() {
    const std::int64_t position = GetPosition();
    const std::int64_t size = GetSize();
    // A position past the end gives 0, e.g. size 10 at position 12.
    return size > position ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // A count of 0 or below never throws; a short move does.
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // A count of 0 rewinds the source and copies all of it; ReadBuffer throws when the source
    // holds fewer bytes.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    // One buffer of at most 65536 bytes is reused for the whole copy.
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::int64_t>(count, 65536)));
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n =
            std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    const std::int64_t size = GetSize();
    // A position at or past the end, reached by seeking, reads nothing.
    if (count <= 0 || position_ >= size) return 0;
    const std::int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = position_ + count;
    // Writing past the end grows the vector and fills the gap with zeros: size 4 at position 10,
    // writing 2 bytes, gives size 12 with bytes 4 to 9 zero.
    if (end > GetSize()) data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) base = position_;
    if (origin == SeekOrigin::End) base = GetSize();
    const std::int64_t target = base + offset;
    // A negative target is ignored; a target past the end is kept.
    if (target >= 0) position_ = target;
    return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
    data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    // Shrinking pulls the position back to the new end.
    position_ = std::min(position_, GetSize());
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const std::int64_t size = source.GetSize();
    if (size < 0) throw EReadError("Stream read error"); // a stream without a size (a pipe)
    // Everything is read into a separate vector first, so a failing read leaves the old content as
    // it was.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    source.ReadBuffer(bytes.data(), size);
    data_ = std::move(bytes);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    TFileStream file(path, fmOpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) {
    // Writes from offset 0 whatever the position.
    target.WriteBuffer(data_.data(), GetSize());
}

void TMemoryStream::SaveToFile(const std::string& path) {
    // fmCreate empties an existing file before writing.
    TFileStream file(path, fmCreate);
    SaveToStream(file);
}

namespace {

// Opening a pipe would wait for its other end: opened without waiting, a pipe that nobody
// writes reads as ended and one that nobody reads cannot be opened for writing. Opened for
// reading and writing at once, a pipe would take writes until it is full and then wait for
// ever, so that is refused as well. Reads and writes wait as usual afterwards. A directory is
// refused too: it opens for reading here, with a size made of directory offsets.
int openWithoutWaiting(const std::string& path, int flags) {
    // O_NONBLOCK applies to the open itself; O_CLOEXEC keeps the descriptor out of programs
    // started with exec. A created file gets 0666 less the umask.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return fd;
    struct stat info {};
    if (::fstat(fd, &info) == 0 &&
        (S_ISDIR(info.st_mode) || ((flags & O_ACCMODE) == O_RDWR && S_ISFIFO(info.st_mode)))) {
        ::close(fd);
        // errno is set after close, so close cannot overwrite it; the constructor turns it into
        // its message.
        errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

TFileStream::TFileStream(const std::string& path, std::uint16_t mode) : path_(path) {
    // fmCreate is tested first because its two low bits are 0, the same as fmOpenRead.
    if (mode == fmCreate) {
        fd_ = openWithoutWaiting(path, O_RDWR | O_CREAT | O_TRUNC);
        if (fd_ < 0)
            throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
        return;
    }
    int flags = O_RDONLY;
    // Only the two low bits choose the access; the value 3 leaves read-only.
    if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
    if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
    fd_ = openWithoutWaiting(path, flags);
    if (fd_ < 0) throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (done < count) {
        // Interrupted calls are retried; end of file or an error ends the loop and the short count
        // is returned, which ReadBuffer turns into EReadError.
        const ssize_t n = ::read(fd_, bytes + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current) whence = SEEK_CUR;
    if (origin == SeekOrigin::End) whence = SEEK_END;
    const off_t result = ::lseek(fd_, offset, whence);
    // When the seek fails, the current position is returned, so the old position stays as the
    // interface promises.
    if (result < 0) return ::lseek(fd_, 0, SEEK_CUR);
    return result;
}

void TFileStream::SetSize(std::int64_t size) {
    // A negative size is clamped to 0; ftruncate does not move the offset, so a position past the
    // new end is moved back to it.
    if (::ftruncate(fd_, std::max<std::int64_t>(size, 0)) != 0)
        throw EStreamError("Cannot set the size of \"" + path_ + "\". " + std::strerror(errno));
    if (GetPosition() > size) Seek(size, SeekOrigin::Beginning);
}

} // namespace vcl
