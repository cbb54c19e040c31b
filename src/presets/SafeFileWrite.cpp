// Writing a file so that it is either wholly replaced or left as it was: the content goes to a
// hidden temporary sibling, which replaces the target only once written, flushed and closed.
#include "presets/SafeFileWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Brimlark
{
namespace
{
// createTemporarySibling tries at most 16 random names, and only a name that already exists
// (EEXIST) leads to another try.
constexpr int kNameAttempts = 16;
constexpr std::size_t kBufferBytes = 64 * 1024;

// A buffered stream on a file descriptor that remembers the first failed write.
class DescriptorOutputStream final : public juce::OutputStream
{
public:
    // Reserving the full buffer up front means it never reallocates while it fills to
    // kBufferBytes.
    explicit DescriptorOutputStream (int descriptor) : fd (descriptor) { buffer.reserve (kBufferBytes); }

    // Pushes the whole buffer out, retrying partial and interrupted writes; a zero or failed write
    // marks the stream failed for good, and the buffer is emptied either way.
    void flush() override
    {
        std::size_t done = 0;
        while (ok && done < buffer.size())
        {
            const auto n = ::write (fd, buffer.data() + done, buffer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += (std::size_t) n;
        }
        buffer.clear();
    }

    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        const auto* bytes = static_cast<const char*> (data);
        // position counts every byte asked for, even those dropped after a failure.
        position += (juce::int64) numBytes;
        while (ok && numBytes > 0)
        {
            // Example: with 60 KiB buffered and 10 KiB given, 4 KiB fills the buffer, it is
            // flushed, and the other 6 KiB start a fresh one.
            const auto n = std::min (numBytes, kBufferBytes - buffer.size());
            buffer.insert (buffer.end(), bytes, bytes + n);
            bytes += n;
            numBytes -= n;
            if (buffer.size() == kBufferBytes)
                flush();
        }
        return ok;
    }

    bool failed() const noexcept { return ! ok; }

private:
    int fd;
    std::vector<char> buffer;
    juce::int64 position = 0;
    bool ok = true;
};

// Creates a new hidden file beside `target`; never opens something that is already there.
int createTemporarySibling (const juce::File& target, juce::String& path)
{
    const auto folder = target.getParentDirectory().getFullPathName();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        path = folder + "/.brimlark-write-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
               + ".tmp";
        // With O_CREAT, O_EXCL fails on any name that is already taken, and O_NOFOLLOW refuses a
        // symbolic link, so nothing planted at the name is opened.
        const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Makes the rename itself last through a power cut.
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

bool writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    juce::String temporaryPath;
    const int fd = createTemporarySibling (target, temporaryPath);
    if (fd < 0)
        return false;

    struct stat existing
    {
    };
    // stat follows symbolic links, so a linked target's file lends its permission bits.
    if (::stat (target.getFullPathName().toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode))
        ::fchmod (fd, existing.st_mode & 07777);

    bool ok = false;
    {
        DescriptorOutputStream stream (fd);
        ok = writeContent (stream);
        // The stream writes only when its buffer is full or on flush, so this call sends the last
        // partial buffer.
        stream.flush();
        ok = ok && ! stream.failed();
    }
    ok = ok && ::fsync (fd) == 0;
    // The close comes first in the expression, so it runs even after an earlier failure.
    ok = (::close (fd) == 0) && ok;
    // The sibling sits in the target's folder, which lets rename replace the target in one step.
    ok = ok && ::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (! ok)
    {
        ::unlink (temporaryPath.toRawUTF8());
        return false;
    }
    // Only after a successful rename is the folder synced, so that the rename itself is recorded.
    syncFolder (target.getParentDirectory());
    return true;
}

bool writeXmlFileSafely (const juce::File& target, const juce::XmlElement& document)
{
    return writeFileSafely (target,
                            [&document] (juce::OutputStream& out)
                            {
                                document.writeTo (out);
                                // Failures of writeTo are caught through the stream's failed state
                                // after the flush.
                                return true;
                            });
}

} // namespace Brimlark
