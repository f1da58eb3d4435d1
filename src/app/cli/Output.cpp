#include "app/cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int output_checked(const char* command, int status) {
    // A write that failed earlier leaves the stream's error flag, but not
    // always its reason: what is still buffered fails again and tells it.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int why = flushed ? 0 : errno;
    const bool clean = std::ferror(stdout) == 0;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (!closed && why == 0) why = errno;
    if (flushed && clean && closed) return status;
    std::fprintf(stderr, "underworld %s: cannot write the output: %s\n", command,
                 why != 0 ? std::strerror(why) : "a write to standard output failed");
    return status == 0 ? 1 : status;
}
