// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Marks a hot function to be compiled also for AVX2 on x86-64; the processor
// picks the version at load time.
#if defined(__x86_64__) && defined(__GNUC__)
#define APP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define APP_VECTOR_CLONES
#endif

// Pulls a helper of such a function into each of its versions.
#define APP_INLINE_INTO_CLONES __attribute__((always_inline)) inline
