// Runs as an unprivileged user while alive when the tests run as root, for whom no file is
// unreadable or write-protected. Only the effective user changes, for the whole process, so no
// child is needed; files the code under test must reach need to be open to that user.
#pragma once

#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

class UnprivilegedScope {
public:
    // The user "nobody".
    static constexpr uid_t User = 65534;

    UnprivilegedScope() : dropped_(::geteuid() == 0 && ::seteuid(User) == 0) {}
    ~UnprivilegedScope() {
        if (dropped_ && ::seteuid(0) != 0) std::abort();
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

    // Whether the code now runs without root's override: dropped, or never root.
    bool Unprivileged() const { return ::geteuid() != 0; }

private:
    bool dropped_;
};
