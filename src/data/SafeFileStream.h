#pragma once

#include <ostream>
#include <string>
#include <vector>

// An output stream for replacing a file without risking its contents. The bytes
// go to a new temporary file "<target>.<16 hex digits>.tmp" in the target's
// folder; Commit() flushes and syncs it, renames it over the target and syncs the
// folder, so the new name survives a power loss. Destroyed without Commit() (a
// failed save or an exception), it removes the temporary file and the target
// stays as it was. Failures to create, write or rename raise DataStreamError.
//
// A save holds an exclusive lock on its temporary file while it runs. A save
// that was killed leaves its temporary file unlocked; the next save of the same
// target removes such files.
class TSafeFileStream : public std::ostream
{
public:
    // fileName is UTF-8. Creates the temporary file at once.
    explicit TSafeFileStream(const std::string& fileName);
    TSafeFileStream(const TSafeFileStream&) = delete;
    TSafeFileStream& operator=(const TSafeFileStream&) = delete;

    void Commit() { buffer_.Commit(); }

private:
    // Buffers writes in chunks in front of the temporary file, which it owns.
    class Buffer : public std::streambuf
    {
    public:
        explicit Buffer(const std::string& target);
        ~Buffer() override;
        void Commit();

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        void Flush();
        void SyncFolder();
        void Close();

        std::vector<char> chunk_;
        std::string target_;
        std::string temporary_;
        int fd_ = -1;
        bool committed_ = false;
    };

    Buffer buffer_;
};

// Removes the temporary files of killed saves of any file in folder (UTF-8); those
// of running saves stay. Best effort.
void RemoveStaleTemporaryFiles(const std::string& folder);
