// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread meets file permissions as any user does,
// even when the tests run as root: the capabilities that override them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave the thread's effective set
// and come back at the end. Capabilities belong to one thread; code under
// test must run in this one.
class WithoutFileCapabilities
{
public:
    WithoutFileCapabilities()
    {
        if (syscall(SYS_capget, &header, saved) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~WithoutFileCapabilities()
    {
        if (active) {
            syscall(SYS_capset, &header, saved);
        }
    }
    WithoutFileCapabilities(const WithoutFileCapabilities &) = delete;
    WithoutFileCapabilities &operator=(const WithoutFileCapabilities &) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool active = false;
};
