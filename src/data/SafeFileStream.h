#pragma once

#include <ostream>
#include <string>
#include <vector>

// An output stream for replacing a file without risking its contents. The bytes
// go to a new temporary file in the target's folder; Commit() flushes and syncs
// it and renames it over the target. Destroyed without Commit() (a failed save
// or an exception), it removes the temporary file and the target stays as it
// was. Failures to create, write or rename raise DataStreamError.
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
        void Close();

        std::vector<char> chunk_;
        std::string target_;
        std::string temporary_;
        int fd_ = -1;
        bool committed_ = false;
    };

    Buffer buffer_;
};
