#include "data/SafeFileStream.h"

#include "data/DataStreamError.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t ChunkSize = 64 * 1024;

[[noreturn]] void RaiseFileError(const char* what, const std::string& fileName)
{
    throw DataStreamError(std::string(what) + ": " + fileName + " (" + std::strerror(errno) + ")");
}

constexpr char TemporarySuffix[] = ".tmp";
constexpr size_t RandomDigits = 16;

// True while fd is the file that name now names: a file another save removed
// as stale between its creation and its lock is not.
bool StillNamed(int fd, const std::string& name)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the lock that marks a temporary file as owned by a running save.
bool LockOwned(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Creates a new file with a unique name beside target, locked, with target's
// permissions when it exists; returns its descriptor and sets temporary to its
// name.
int CreateTemporary(const std::string& target, std::string& temporary)
{
    std::mt19937_64 random(std::random_device{}());
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx%s",
                      static_cast<unsigned long long>(random()), TemporarySuffix);
        temporary = target + suffix;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
        if (fd >= 0 && !(LockOwned(fd) && StillNamed(fd, temporary))) {
            ::close(fd);
            fd = -1;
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

std::filesystem::path FolderOf(const std::string& target)
{
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// True for "<target's name>.<16 hex digits>.tmp"; with an empty target's name,
// for the temporary file of any target.
bool IsTemporaryName(const std::string& name, const std::string& targetName)
{
    const size_t suffixLength = 1 + RandomDigits + std::strlen(TemporarySuffix);
    if (name.size() <= suffixLength || !name.ends_with(TemporarySuffix) ||
        (!targetName.empty() &&
         (name.size() != targetName.size() + suffixLength || !name.starts_with(targetName)))) {
        return false;
    }
    const size_t dot = name.size() - suffixLength;
    if (name[dot] != '.') {
        return false;
    }
    for (size_t i = dot + 1; i < dot + 1 + RandomDigits; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

// Removes the temporary files in folder, of target (a file name) or of any target
// when it is empty, that no running save holds locked: those of saves that were
// killed. Best effort: a file that cannot be removed stays.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& targetName)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsTemporaryName(name, targetName)) {
            continue;
        }
        const std::string stale = it->path().string();
        const int fd = ::open(stale.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        if (LockOwned(fd) && StillNamed(fd, stale)) {
            ::unlink(stale.c_str());
        }
        ::close(fd);
    }
}

} // namespace

TSafeFileStream::Buffer::Buffer(const std::string& target)
    : chunk_(ChunkSize), target_(target), fd_(CreateTemporary(target_, temporary_))
{
    setp(chunk_.data(), chunk_.data() + chunk_.size());
    RemoveStaleTemporaries(FolderOf(target_), std::filesystem::path(target_).filename().string());
}

TSafeFileStream::Buffer::~Buffer()
{
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
    if (fd_ >= 0) {
        ::close(fd_);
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
    // Renamed while still locked, so that no other save takes it for a stale one.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        RaiseFileError("ファイルを作成できません", target_);
    }
    committed_ = true;
    Close();
    SyncFolder();
}

void TSafeFileStream::Buffer::SyncFolder()
{
    const int fd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return; // a folder that cannot be opened for reading cannot be synced either
    }
    const bool failed = ::fsync(fd) != 0 && errno == EIO;
    ::close(fd);
    // Only a failed write counts; file systems that cannot sync a folder say so in
    // other ways.
    if (failed) {
        errno = EIO;
        RaiseFileError("ファイルに書き込めません", target_);
    }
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

void RemoveStaleTemporaryFiles(const std::string& folder)
{
    RemoveStaleTemporaries(folder, {});
}
