// A folder of a test's own that holds only a few kilobytes, for what a full disk does to the code
// under test: a tmpfs of that size mounted on a scratch folder where the process may mount one,
// else a scratch folder in which, while a `Limit` lives, no file can grow past that size (the
// process's file-size limit, with SIGXFSZ ignored, so that such a write fails with EFBIG instead
// of ending the process). Where neither can be had it is not usable, and says why, for the test to
// skip.
#pragma once

#include "testsupport/scratch_folder.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) : bytes_(bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", scratch_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) == 0) {
            mounted_ = true;
            error_ = ENOSPC;
            return;
        }
        const std::string cannotMount = std::strerror(errno);
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
            (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= bytes)) {
            error_ = EFBIG;
            return;
        }
        why_ = "no small disk: a tmpfs cannot be mounted (" + cannotMount +
               ") and the file-size limit cannot be set";
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(scratch_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Usable() const { return error_ != 0; }
    const std::string& Why() const { return why_; }
    // The system's reason for a write that does not fit.
    std::string Reason() const { return std::strerror(error_); }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return scratch_ / name;
    }
    const std::filesystem::path& path() const { return scratch_.path(); }

    // While alive, the disk holds no more than its size. A mounted disk always does; otherwise
    // every file the process writes meanwhile is held to that size, so keep it around the writes
    // under test alone.
    class Limit {
    public:
        explicit Limit(const SmallDisk& disk) : active_(!disk.mounted_ && disk.Usable()) {
            if (!active_) return;
            ::getrlimit(RLIMIT_FSIZE, &old_);
            oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = old_;
            small.rlim_cur = disk.bytes_;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~Limit() {
            if (!active_) return;
            ::setrlimit(RLIMIT_FSIZE, &old_);
            std::signal(SIGXFSZ, oldSignal_);
        }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;

    private:
        bool active_;
        struct rlimit old_ {};
        void (*oldSignal_)(int) = SIG_DFL;
    };

private:
    const ScratchFolder scratch_;
    std::size_t bytes_;
    bool mounted_ = false;
    int error_ = 0;
    std::string why_;
};
