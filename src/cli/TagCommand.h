// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Arguments.h"

namespace cli {

// Tags standard input: one line per sentence, "word/TAG" tokens separated
// by blanks; or, pretokenized, one sentence a line with tab-separated tokens
// in and tab-separated tags out.
int tag(const Arguments &args);

} // namespace cli
