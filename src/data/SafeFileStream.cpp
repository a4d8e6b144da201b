#include "data/SafeFileStream.h"

#include "data/DataStreamError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t ChunkSize = 64 * 1024;

[[noreturn]] void RaiseFileError(const char* what, const std::string& fileName)
{
    throw DataStreamError(std::string(what) + ": " + fileName + " (" + std::strerror(errno) + ")");
}

// Creates a new file with a unique name beside target, with target's permissions
// when it exists; returns its descriptor and sets temporary to its name.
int CreateTemporary(const std::string& target, std::string& temporary)
{
    std::mt19937_64 random(std::random_device{}());
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        temporary = target + suffix;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        RaiseFileError("ファイルを作成できません", target);
    }
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    return fd;
}

} // namespace

TSafeFileStream::Buffer::Buffer(const std::string& target)
    : chunk_(ChunkSize), target_(target), fd_(CreateTemporary(target_, temporary_))
{
    setp(chunk_.data(), chunk_.data() + chunk_.size());
}

TSafeFileStream::Buffer::~Buffer()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
}

void TSafeFileStream::Buffer::Flush()
{
    const char* next = pbase();
    while (next < pptr()) {
        const ssize_t written = ::write(fd_, next, static_cast<size_t>(pptr() - next));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            errno = written == 0 ? EIO : errno;
            RaiseFileError("ファイルに書き込めません", target_);
        }
        next += written;
    }
    setp(chunk_.data(), chunk_.data() + chunk_.size());
}

void TSafeFileStream::Buffer::Close()
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        RaiseFileError("ファイルに書き込めません", target_);
    }
}

void TSafeFileStream::Buffer::Commit()
{
    Flush();
    if (::fsync(fd_) != 0) {
        RaiseFileError("ファイルに書き込めません", target_);
    }
    Close();
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        RaiseFileError("ファイルを作成できません", target_);
    }
    committed_ = true;
}

TSafeFileStream::Buffer::int_type TSafeFileStream::Buffer::overflow(int_type c)
{
    Flush();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int TSafeFileStream::Buffer::sync()
{
    Flush();
    return 0;
}

TSafeFileStream::TSafeFileStream(const std::string& fileName)
    : std::ostream(nullptr), buffer_(fileName)
{
    rdbuf(&buffer_);
    // The buffer raises DataStreamError; let it reach the caller as it is.
    exceptions(std::ios::badbit);
}
