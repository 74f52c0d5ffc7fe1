// The framework draws every window through X shared-memory images: System V segments that it makes
// with shmget(IPC_PRIVATE, size, IPC_CREAT | 0777), attaches, hands to the X server, and removes only
// when the image is destroyed. A program that ends without destroying its windows (exit_program, a
// second stop signal, a fault, the terminate handler, SIGKILL) would leave each segment behind, and
// any local user could read the windows' pixels (customers, prices) from it, while the program runs
// and after.
//
// These two definitions take the place of the C library's for the framework, whose library is built
// with this file:
//  - a private segment is made readable and writable by its maker only (mode 0600 at most);
//  - a private segment this process made is marked for removal as soon as it is attached here. It
//    lives while it is attached (here and in the X server, which may attach it by its id after the
//    mark on Linux) and goes when the last of them lets go, however this process ends.
// Segments with a key, and segments of other processes, are left as the caller asks.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int shmget(key_t key, size_t size, int flags) noexcept
{
    if (key == IPC_PRIVATE)
        flags &= ~0177;
    return static_cast<int>(syscall(SYS_shmget, key, size, flags));
}

extern "C" void* shmat(int id, const void* address, int flags) noexcept
{
    void* const attached = reinterpret_cast<void*>(syscall(SYS_shmat, id, address, flags));
    if (attached != reinterpret_cast<void*>(-1))
    {
        shmid_ds state{};
        if (shmctl(id, IPC_STAT, &state) == 0 && state.shm_perm.__key == IPC_PRIVATE && state.shm_cpid == getpid())
            shmctl(id, IPC_RMID, nullptr);
    }
    return attached;
}
