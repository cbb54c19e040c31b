// Bounded reading of a library file: regular files only, never blocking, never past a size cap;
// and bytes from outside turned into text that is safe to walk.
#include "presets/SafeFileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Brimlark
{
namespace
{
// The length of the well-formed UTF-8 sequence at `p` (at most `left` bytes), 0 when there is none.
std::size_t sequenceLength (const unsigned char* p, std::size_t left)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
    if (length == 0 || length > left)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    return length;
}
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

juce::String textFromUtf8 (const char* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    std::size_t at = 0;
    while (at < size)
        if (const auto n = sequenceLength (bytes + at, size - at); n > 0)
            at += n;
        else
            break;
    if (at == size)
        return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + size));

    std::string repaired (data, at);
    while (at < size)
    {
        if (const auto n = sequenceLength (bytes + at, size - at); n > 0)
        {
            repaired.append (data + at, n);
            at += n;
        }
        else
        {
            repaired.append ("\xef\xbf\xbd");
            ++at;
        }
    }
    return juce::String (juce::CharPointer_UTF8 (repaired.data()),
                         juce::CharPointer_UTF8 (repaired.data() + repaired.size()));
}

juce::String textFromUtf8 (const char* nullTerminated)
{
    return nullTerminated != nullptr ? textFromUtf8 (nullTerminated, std::strlen (nullTerminated)) : juce::String();
}

juce::String textFromFileBytes (const juce::MemoryBlock& bytes)
{
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();
    if (size >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff)))
        return juce::String::createStringFromData (bytes.getData(), (int) size);
    const std::size_t skip = size >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf ? 3 : 0;
    return textFromUtf8 (static_cast<const char*> (bytes.getData()) + skip, size - skip);
}

} // namespace Brimlark
