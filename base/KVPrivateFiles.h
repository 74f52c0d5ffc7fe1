#pragma once
#include <string>

// Files of the user's own that no one else may read or redirect: written only through a path whose
// last part is no symbolic link, and made readable by the user alone.
namespace KV
{
    /// Writes `content` into the file at `path`, made (0600) or replaced, closed to others when its
    /// rights were looser. A symbolic link, a FIFO or anything else but a regular file at `path` is
    /// refused, and so is another user's file: the link's target is never opened, let alone
    /// truncated. Every failure (those, and any failing open, write or close) throws
    /// std::runtime_error naming the path and the reason; a failed write may leave the file cut short.
    /// Any thread.
    void write_private_file(const std::string& path, const std::string& content);
}
