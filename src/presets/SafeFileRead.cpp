// Bounded reading of a library file: regular files only, never blocking, never past a size cap.
#include "presets/SafeFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brimlark
{
namespace
{
FileReadStatus statusOfErrno (int error)
{
    return (error == ENOENT || error == ENOTDIR) ? FileReadStatus::missing : FileReadStatus::unreadable;
}

// Reads up to `limit` bytes from the start; a file that grew past `maxBytes` meanwhile is too large.
FileReadStatus readOpenFile (const juce::File& file, std::size_t limit, std::size_t maxBytes, juce::MemoryBlock& bytes,
                             juce::int64& fileSize)
{
    bytes.reset();
    fileSize = 0;
    if (file.getFullPathName().isEmpty())
        return FileReadStatus::missing;

    // Non-blocking, so a pipe that slipped in between a check and the open cannot hang us.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return statusOfErrno (errno);

    struct stat info
    {
    };
    auto status = FileReadStatus::ok;
    if (::fstat (fd, &info) != 0)
        status = FileReadStatus::unreadable;
    else if (! S_ISREG (info.st_mode))
        status = FileReadStatus::notAFile;
    else if ((std::uint64_t) info.st_size > maxBytes)
        status = FileReadStatus::tooLarge;

    if (status == FileReadStatus::ok)
    {
        fileSize = (juce::int64) info.st_size;
        const auto wanted = std::min ((std::size_t) info.st_size, limit);
        // One byte more than the whole file was at the open shows a file that grew since.
        const auto room = wanted == (std::size_t) info.st_size ? wanted + 1 : wanted;
        bytes.setSize (room, false);
        std::size_t got = 0;
        while (got < room)
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, room - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                status = FileReadStatus::unreadable;
                break;
            }
            if (n == 0)
                break;
            got += (std::size_t) n;
        }
        if (status == FileReadStatus::ok && got > maxBytes)
            status = FileReadStatus::tooLarge;
        bytes.setSize (status == FileReadStatus::ok ? std::min (got, wanted) : 0);
    }
    ::close (fd);
    return status;
}
} // namespace

FileReadStatus readFileBytes (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    juce::int64 size = 0;
    return readOpenFile (file, maxBytes, maxBytes, bytes, size);
}

FileReadStatus readFileHead (const juce::File& file, std::size_t headBytes, std::size_t maxBytes,
                             juce::MemoryBlock& bytes, juce::int64& fileSize)
{
    return readOpenFile (file, std::min (headBytes, maxBytes), maxBytes, bytes, fileSize);
}

} // namespace Brimlark
