#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of this process may grow past `bytes`, and a write beyond fails with
// EFBIG instead of ending the process: a full disk or quota in the middle of a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};
