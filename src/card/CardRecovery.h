#pragma once

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TMyCard;
class TMyData;

// Unsaved work kept in a folder of its own, so that a crash, a kill or a power
// cut loses nothing. Each window that has unsaved changes owns two files there:
// "<id>.kcrd", a complete card file written with the same atomic save as the
// user's files, and "<id>.lock", which the window holds locked (flock) while it
// runs. The system drops the lock when the window's process ends in any way, so
// a recovery file whose lock can be taken belongs to a window that is gone.

// The modification time and size of a card file when it was opened or last
// saved: a later save can tell whether another program changed it since.
struct CardFileStamp
{
    int64_t modifiedMs = 0; // since the epoch
    int64_t size = 0;
    friend bool operator==(const CardFileStamp&, const CardFileStamp&) = default;
};
// None when the file does not exist.
std::optional<CardFileStamp> StampOf(const std::string& fileName);

// What a recovery file holds besides the card, as pairs of the container that
// card readers do not look at.
struct RecoveryInfo
{
    std::string cardFile;               // UTF-8; empty for a card that has no file yet (無題)
    QDateTime changed;                  // the last change that the file holds
    std::optional<CardFileStamp> stamp; // of cardFile when it was opened or saved
    // False when only the calendar's dates were unsaved: the card is its file's.
    bool cardChanged = true;
    // The calendar's own dates while they were being edited and not yet kept,
    // in the text form of the dates file, and that file; none when not edited.
    std::optional<std::string> dates;
    std::string datesFile;
};

// The info of a card's recovery, without dates.
inline RecoveryInfo CardRecoveryInfo(std::string cardFile, QDateTime changed,
                                     std::optional<CardFileStamp> stamp)
{
    RecoveryInfo info;
    info.cardFile = std::move(cardFile);
    info.changed = std::move(changed);
    info.stamp = stamp;
    return info;
}

// The recovery file's container: the card file's, plus the info (the dates as
// an entry of a class of its own, which card readers skip).
void WriteRecovery(TMyData& data, const TMyCard& card, const RecoveryInfo& info);
RecoveryInfo ReadRecoveryInfo(const TMyData& data);

// Recovery files whose last change is older than this are offered once more and
// then removed.
constexpr int kRecoveryKeepDays = 30;

// A file descriptor closed with its owner.
class LockedFile
{
public:
    explicit LockedFile(int fd = -1) : fd_(fd) {}
    ~LockedFile();
    LockedFile(LockedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The recovery file of one window. While the slot lives, its lock says that the
// window runs.
class RecoverySlot
{
public:
    // A new slot in folder, which is made when missing; DataStreamError when the
    // folder or the lock cannot be made.
    explicit RecoverySlot(const std::string& folder);
    // Releases the lock. The lock file goes too when no recovery file is left;
    // otherwise the work waits for the next start.
    ~RecoverySlot();
    RecoverySlot(const RecoverySlot&) = delete;
    RecoverySlot& operator=(const RecoverySlot&) = delete;

    const std::string& FileName() const { return fileName_; }
    // Replaces the recovery file with snapshot, atomically. From any thread, one
    // call at a time; DataStreamError when it cannot be written.
    void Write(const TMyData& snapshot);
    // The work was saved or discarded: its recovery file goes.
    void Remove();

private:
    std::string lockName_;
    std::string fileName_;
    LockedFile lock_;
};

// A recovery file of a window that is gone, held locked for this one so that no
// other window takes it meanwhile.
struct OrphanedRecovery
{
    std::string fileName;
    RecoveryInfo info;
    bool old = false; // last changed more than kRecoveryKeepDays days ago
    // The card it holds, read once to know it is whole.
    std::shared_ptr<const TMyCard> card;
    std::string lockName;
    std::shared_ptr<LockedFile> lock;

    // Deletes the recovery file and its lock.
    void Remove();
};

struct RecoveryScan
{
    std::vector<OrphanedRecovery> orphans; // the latest change first
    // Recovery files that could not be read, set aside under these names
    // ("<id>.kcrd.damaged") and never removed by the program.
    std::vector<std::string> damaged;
};

// Takes the recovery files in folder whose windows are gone: removes the
// temporary files of killed saves and locks without work, sets aside files that
// cannot be read and claims the others. The files of running windows, and those
// another starting window has claimed, are left alone.
RecoveryScan ClaimOrphanedRecoveries(const std::string& folder, const QDateTime& now);

// Claims one recovery file of a window that is gone; none when a window holds it,
// it is gone, or it cannot be read (then it is set aside).
std::optional<OrphanedRecovery> ClaimRecovery(const std::string& fileName, const QDateTime& now);

// Keeps the work for the next start (後で): the locks are released, and work
// older than kRecoveryKeepDays days, which has now been offered once more, is
// removed.
void KeepForLater(std::vector<OrphanedRecovery>& orphans);
