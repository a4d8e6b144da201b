#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// A file the tool could not read or write. The text is one English line that names
// the file and the reason; the tool exits with 1.
class ToolFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "cannot read "FILE": REASON"
ToolFailure CannotRead(const std::string& fileName, const std::string& reason);

// The program's layers word their errors for its window, in Japanese, and the tool
// speaks English: it tells the kind of each error by the exception and what it was
// doing, and words it itself.
//
// Runs read, which reads the card file fileName. A file that cannot be opened
// fails with the system's reason, a stream error with a damaged or incomplete
// file, a picture error with a damaged picture in it.
void ReadingCardFile(const std::string& fileName, const std::function<void()>& read);

// Runs read, which reads the holiday file fileName; a file that cannot be opened or
// read fails with the reason in English.
void ReadingHolidayFile(const std::string& fileName, const std::function<void()>& read);

// Runs read, which reads the dates file fileName; a line that is not a date fails
// with its number and what is wrong with it.
void ReadingDatesFile(const std::string& fileName, const std::function<void()>& read);

// Runs read, which imports the iCalendar file fileName; a broken file fails with the
// line libical could not read.
void ReadingIcsFile(const std::string& fileName, const std::function<void()>& read);

// Runs write, which saves a card file as fileName and answers whether it wrote it
// completely; a failure is one English line naming the file.
void WritingCardFile(const std::string& fileName, const std::function<bool()>& write);
