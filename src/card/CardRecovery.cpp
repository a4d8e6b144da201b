/*
 * Keeps unsaved cards in a folder as pairs of a work file and a lock file with the same random
 * base name, and takes over pairs whose lock nobody holds. A slot takes its lock before any work
 * is written; Write then replaces the work file with a container that WriteRecovery can fill. The
 * claiming functions go the other way: TakeLock first, then the check that work exists, then
 * ReadClaimed, which hands the lock on to its result. Ownership is the flock on the open
 * descriptor, not the presence of the lock file. As lock files get unlinked, a lock counts only
 * once StillNamed has confirmed it.
 */
#include "card/CardRecovery.h"

#include "card/CardFile.h"
#include "card/CardUnit.h"
#include "data/MyDataUtils.h"
#include "data/SafeFileStream.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// These names are stored in the files, so after a rename the values in recovery files already on
// disk would no longer be found.
constexpr char kCardFileKey[] = "RecoveryCardFile";
constexpr char kChangedKey[] = "RecoveryChanged";
constexpr char kFileTimeKey[] = "RecoveryFileTime";
constexpr char kFileSizeKey[] = "RecoveryFileSize";
constexpr char kCardChangedKey[] = "RecoveryCardChanged";
constexpr char kDatesClass[] = "TMyRecoveryDates";
constexpr char kDatesFileKey[] = "DatesFile";

constexpr char kCardExtension[] = ".kcrd";
constexpr char kLockExtension[] = ".lock";
constexpr char kDamagedExtension[] = ".damaged";

// The whole text must be one number in range: "12" gives 12, while "12x", an empty text or an
// overflowing number gives none.
std::optional<int64_t> ParseInt64(const std::string& text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A flock belongs to the opened file, not to its name. If the file was unlinked between open and
// flock, the lock guards nothing, because another process can create and lock a new file of that
// name; comparing device and inode reveals this.
bool StillNamed(int fd, const std::string& name)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The lock of a recovery file when no running window holds it; create makes a
// missing one. None when it is held, or was removed while it was being taken.
std::optional<LockedFile> TakeLock(const std::string& lockName, bool create)
{
    // Without O_CLOEXEC a program started from this one would inherit the descriptor and keep the
    // lock held after the window has ended.
    const int fd =
        ::open(lockName.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return std::nullopt;
    // Owned from here on, so the early return below closes the descriptor and thereby drops the
    // lock. LOCK_NB makes a held lock fail at once instead of waiting for the other window.
    LockedFile lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, lockName))
        return std::nullopt;
    return lock;
}

std::string RandomId()
{
    std::mt19937_64 random(std::random_device{}());
    // Sixteen hex digits and the terminating zero; the padding keeps the length fixed, so 255
    // becomes 00000000000000ff.
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(random()));
    return id;
}

// Never throws: the folder's troubles count as a missing file.
bool Exists(const std::string& fileName)
{
    std::error_code error;
    return fs::exists(fileName, error);
}

// Renames a recovery file that cannot be read out of the way, to a name no other
// set-aside file has; gives the new name.
std::string SetAside(const std::string& fileName)
{
    // For a.kcrd the names tried are a.kcrd.damaged, a.kcrd-2.damaged, a.kcrd-3.damaged and so on.
    // They no longer end in .kcrd, so a later scan passes them by.
    std::string target = fileName + kDamagedExtension;
    for (int n = 2; Exists(target); ++n)
        target = fileName + "-" + std::to_string(n) + kDamagedExtension;
    std::error_code error;
    fs::rename(fileName, target, error);
    // After a failed rename the file still has its old name, and that is the one reported.
    return error ? fileName : target;
}

QDateTime FileTime(const std::string& fileName)
{
    const std::optional<CardFileStamp> stamp = StampOf(fileName);
    return stamp ? QDateTime::fromMSecsSinceEpoch(stamp->modifiedMs, Qt::UTC) : QDateTime();
}

// Reads the recovery file whose lock is held: the work, or none when the file
// does not hold a whole card (it is then set aside and named in damaged).
std::optional<OrphanedRecovery> ReadClaimed(const std::string& fileName, std::string lockName,
                                            LockedFile lock, const QDateTime& now,
                                            std::vector<std::string>& damaged)
{
    TMyData data;
    auto card = std::make_shared<TMyCard>();
    bool whole = false;
    try {
        whole = data.LoadFromFile(fileName) && ReadCard(*card, data);
    } catch (const std::exception&) {
        whole = false;
    }
    // The lock parameter lives until the return, so the lock file is unlinked while still held.
    if (!whole) {
        damaged.push_back(SetAside(fileName));
        ::unlink(lockName.c_str());
        return std::nullopt;
    }
    OrphanedRecovery work;
    work.fileName = fileName;
    work.info = ReadRecoveryInfo(data);
    // Without a readable time of change, the file's own modification time decides its age and its
    // place in the list.
    if (!work.info.changed.isValid())
        work.info.changed = FileTime(fileName);
    work.old = work.info.changed < now.addDays(-kRecoveryKeepDays);
    work.card = std::move(card);
    work.lockName = std::move(lockName);
    // Shared because the struct is copyable and LockedFile is not: the lock is held until the last
    // copy lets go of it.
    work.lock = std::make_shared<LockedFile>(std::move(lock));
    return work;
}

std::string WithoutExtension(const std::string& fileName, const char* extension)
{
    // The name must end with the extension, which callers check first; only the length is used
    // here.
    return fileName.substr(0, fileName.size() - std::strlen(extension));
}

} // namespace

std::optional<CardFileStamp> StampOf(const std::string& fileName)
{
    struct stat status;
    if (::stat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    // Whole milliseconds, the rest cut off: 5 s and 250000000 ns give 5250.
    return CardFileStamp{int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000,
                         int64_t(status.st_size)};
}

void WriteRecovery(TMyData& data, const TMyCard& card, const RecoveryInfo& info)
{
    WriteCard(data, card);
    TValueList& values = data.Values();
    values.SetValue(kCardFileKey, info.cardFile);
    values.SetValue(kChangedKey, info.changed.toUTC().toString(Qt::ISODateWithMs).toStdString());
    if (info.stamp) {
        values.SetValue(kFileTimeKey, std::to_string(info.stamp->modifiedMs));
        values.SetValue(kFileSizeKey, std::to_string(info.stamp->size));
    }
    // Written only for false, so that a file without this pair reads back as a changed card.
    if (!info.cardChanged)
        values.SetValue(kCardChangedKey, "0");
    // Dates that were edited down to an empty text still get an entry, which keeps them apart from
    // dates not edited at all.
    if (info.dates) {
        TMyDataItem& entry = TMyDataItem::Create(data);
        entry.Values().SetValue("ClassName", kDatesClass);
        entry.Values().SetValue(kDatesFileKey, info.datesFile);
        entry.Data().write(info.dates->data(), static_cast<std::streamsize>(info.dates->size()));
    }
}

RecoveryInfo ReadRecoveryInfo(const TMyData& data)
{
    const TValueList& values = data.Values();
    RecoveryInfo info;
    info.cardFile = values.GetValue(kCardFileKey);
    info.changed = QDateTime::fromString(QString::fromStdString(values.GetValue(kChangedKey)),
                                         Qt::ISODateWithMs);
    const auto time = ParseInt64(values.GetValue(kFileTimeKey));
    const auto size = ParseInt64(values.GetValue(kFileSizeKey));
    // Half a stamp is no stamp: both numbers must parse.
    if (time && size)
        info.stamp = CardFileStamp{*time, *size};
    info.cardChanged = values.GetValue(kCardChangedKey) != "0";
    for (int i = 0; i < data.Count(); ++i) {
        const TMyDataItem& entry = data.Items(i);
        if (entry.Values().GetValue("ClassName") == kDatesClass) {
            info.dates = std::string(entry.Data().View());
            info.datesFile = entry.Values().GetValue(kDatesFileKey);
        }
    }
    return info;
}

LockedFile::~LockedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        // The old descriptor is closed before this, releasing its lock; clearing the other's
        // leaves a single owner to close the new one.
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

RecoverySlot::RecoverySlot(const std::string& folder)
{
    // Errors are not examined here: a folder that could not be made shows when the lock file
    // cannot be opened below. An existing folder keeps its permissions.
    std::error_code error;
    // Private: it holds the user's unsaved work.
    if (fs::create_directories(folder, error))
        fs::permissions(folder, fs::perms::owner_all, error);
    for (int attempt = 0; attempt < 16 && !lock_.Held(); ++attempt) {
        const std::string base = (fs::path(folder) / RandomId()).string();
        lockName_ = base + kLockExtension;
        fileName_ = base + kCardExtension;
        // O_EXCL refuses a name already in use, so a slot never shares another's files. That case
        // tries a new id; any other error ends the loop, since a new name would not help.
        const int fd =
            ::open(lockName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
        if (fd < 0)
            continue;
        LockedFile lock(fd);
        // A window that scanned the folder meanwhile may have taken the new lock
        // for one without work and removed it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, lockName_))
            lock_ = std::move(lock);
    }
    if (!lock_.Held())
        throw DataStreamError("復元用のファイルを作成できません: " + folder + " (" +
                              std::strerror(errno) + ")");
}

RecoverySlot::~RecoverySlot()
{
    // Members are destroyed after this body, so the lock is still held while its file is unlinked.
    if (!Exists(fileName_))
        ::unlink(lockName_.c_str());
}

void RecoverySlot::Write(const TMyData& snapshot)
{
    // An exception before Commit leaves the previous recovery file in place.
    TSafeFileStream file(fileName_);
    if (snapshot.SaveToStream(file) <= 0)
        throw DataStreamError("復元用のファイルに書き込めません: " + fileName_);
    file.Commit();
}

// The lock stays held, so the slot can write again after later changes.
void RecoverySlot::Remove()
{
    ::unlink(fileName_.c_str());
}

void OrphanedRecovery::Remove()
{
    ::unlink(fileName.c_str());
    ::unlink(lockName.c_str());
    // Released last, so that no other window can claim the pair while it is being deleted.
    lock.reset();
}

RecoveryScan ClaimOrphanedRecoveries(const std::string& folder, const QDateTime& now)
{
    RecoveryScan scan;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return scan;
    RemoveStaleTemporaryFiles(folder);
    // A lock without work, or work without a lock (its window died between the two).
    std::set<std::string> bases;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().string();
        if (name.ends_with(kCardExtension))
            bases.insert(WithoutExtension(name, kCardExtension));
        else if (name.ends_with(kLockExtension))
            bases.insert(WithoutExtension(name, kLockExtension));
    }
    // The names were gathered first because this loop creates, renames and deletes files in the
    // folder. The set also makes a pair, listed under two names, come up once.
    for (const std::string& base : bases) {
        const std::string fileName = base + kCardExtension;
        const std::string lockName = base + kLockExtension;
        std::optional<LockedFile> lock = TakeLock(lockName, true);
        if (!lock)
            continue;
        // Asked only under the lock: a running window's new slot also has a lock and no work yet.
        if (!Exists(fileName)) {
            ::unlink(lockName.c_str());
            continue;
        }
        if (auto work = ReadClaimed(fileName, lockName, std::move(*lock), now, scan.damaged))
            scan.orphans.push_back(std::move(*work));
    }
    // Latest first; works with equal times keep the order of their names.
    std::stable_sort(scan.orphans.begin(), scan.orphans.end(),
                     [](const OrphanedRecovery& a, const OrphanedRecovery& b) {
                         return a.info.changed > b.info.changed;
                     });
    return scan;
}

std::optional<OrphanedRecovery> ClaimRecovery(const std::string& fileName, const QDateTime& now)
{
    if (!fileName.ends_with(kCardExtension))
        return std::nullopt;
    const std::string lockName = WithoutExtension(fileName, kCardExtension) + kLockExtension;
    std::optional<LockedFile> lock = TakeLock(lockName, true);
    if (!lock)
        return std::nullopt;
    if (!Exists(fileName)) {
        ::unlink(lockName.c_str());
        return std::nullopt;
    }
    // The name of a file set aside is not passed on here; the caller just gets none.
    std::vector<std::string> damaged;
    return ReadClaimed(fileName, lockName, std::move(*lock), now, damaged);
}

void KeepForLater(std::vector<OrphanedRecovery>& orphans)
{
    // Files of newer work stay on disk; clearing the list drops their locks, so the next scan can
    // claim them again.
    for (OrphanedRecovery& work : orphans)
        if (work.old)
            work.Remove();
    orphans.clear();
}
