#include "KVPrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace
{
    [[noreturn]] void fail(const std::string& path, const std::string& why)
    {
        throw std::runtime_error("cannot write " + path + ": " + why);
    }

    /// Closes the descriptor on every way out.
    struct Descriptor
    {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
}

void KV::write_private_file(const std::string& path, const std::string& content)
{
    // Opened without truncating: what is there is checked first. O_NOFOLLOW refuses a link as the last
    // part of the path; O_NONBLOCK keeps a planted FIFO from blocking the open.
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)};
    if (file.fd < 0)
        fail(path, errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        fail(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        fail(path, "it is not a regular file");
    if (info.st_uid != ::geteuid())
        fail(path, "it belongs to another user");
    if ((info.st_mode & 077) != 0 && ::fchmod(file.fd, 0600) != 0)
        fail(path, std::strerror(errno));
    if (::ftruncate(file.fd, 0) != 0)
        fail(path, std::strerror(errno));

    for (std::size_t written = 0; written < content.size();)
    {
        const ssize_t n = ::write(file.fd, content.data() + written, content.size() - written);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            fail(path, std::strerror(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        fail(path, std::strerror(errno));
}
