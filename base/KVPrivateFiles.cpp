#include "KVPrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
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

    /// Writes all of `content` to `fd`, or throws naming `path`.
    void write_all(int fd, const std::string& path, const std::string& content)
    {
        for (std::size_t written = 0; written < content.size();)
        {
            const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                fail(path, std::strerror(errno));
            }
            written += static_cast<std::size_t>(n);
        }
    }

    /// Closes the descriptor and takes it from `file`, or throws naming `path`.
    void close_checked(Descriptor& file, const std::string& path)
    {
        const int fd = file.fd;
        file.fd = -1;
        if (::close(fd) != 0)
            fail(path, std::strerror(errno));
    }

    /// "<folder>/.<name>.<six random letters>": hidden, so that a reader of the folder that lists its
    /// files (the saw) passes over it.
    std::string temporary_sibling(const std::string& path)
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        thread_local std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        std::string name = folder + "." + path.substr(folder.size()) + ".";
        for (int i = 0; i < 6; ++i)
            name += letters[pick(random)];
        return name;
    }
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

    write_all(file.fd, path, content);
    close_checked(file, path);
}

void KV::replace_file(const std::string& path, const std::string& content)
{
    // A new name of its own (O_EXCL), never a link's target (O_NOFOLLOW), with the rights any new file
    // gets (0666 less the umask).
    std::string temporary;
    Descriptor file{-1};
    for (int attempt = 0; file.fd < 0; ++attempt)
    {
        temporary = temporary_sibling(path);
        file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.fd < 0 && (errno != EEXIST || attempt == 100))
            fail(path, std::strerror(errno));
    }
    try
    {
        write_all(file.fd, path, content);
        // On disk before the name moves, so that a crash leaves the old file or the whole new one.
        if (::fsync(file.fd) != 0)
            fail(path, std::strerror(errno));
        close_checked(file, path);
        // rename replaces whatever has the name, a link included, without following it.
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            fail(path, std::strerror(errno));
    }
    catch (...)
    {
        std::remove(temporary.c_str());
        throw;
    }
}
