// Preloaded into the command-line frame by its tests (LD_PRELOAD): a flush of
// a folder whose name begins with $DTM_FAILING_FOLDER_SYNC fails with EIO, as
// on a disk that fails; every other flush is the system's.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

extern "C" int fsync(int fd) {
    static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    const char* failing = std::getenv("DTM_FAILING_FOLDER_SYNC");
    struct stat st {};
    if (failing && *failing && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        char name[PATH_MAX];
        const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
        if (length > 0 && std::string(name, static_cast<size_t>(length)).rfind(failing, 0) == 0) {
            errno = EIO;
            return -1;
        }
    }
    return next(fd);
}
