#pragma once
#include <string>

// Files that no one else may redirect: written only through a path whose last part is no symbolic
// link. The user's own files are made readable by the user alone.
namespace KV
{
    /// Writes `content` into the file at `path`, made (0600) or replaced, closed to others when its
    /// rights were looser. A symbolic link, a FIFO or anything else but a regular file at `path` is
    /// refused, and so is another user's file: the link's target is never opened, let alone
    /// truncated. Every failure (those, and any failing open, write or close) throws
    /// std::runtime_error naming the path and the reason; a failed write may leave the file cut short.
    /// Any thread.
    void write_private_file(const std::string& path, const std::string& content);

    /// Replaces the file at `path` with `content` in one step, for a file that a reader may open at
    /// any moment in a folder that others can write to: the text goes into a new file of its own
    /// beside it (never through a link; the rights a new file gets, 0666 less the umask), which is
    /// then renamed over `path`. A reader sees the old file or the whole new one; a symbolic link at
    /// `path` is itself replaced and its target left alone. Every failure throws std::runtime_error
    /// naming the path and the reason, and leaves the old file as it was and no temporary file.
    /// Any thread.
    void replace_file(const std::string& path, const std::string& content);
}
