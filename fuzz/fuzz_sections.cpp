// SPDX-License-Identifier: GPL-3.0-or-later
// The manuscript section splitter on any bytes a journal site could send.
#include "ManuscriptSections.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const auto sections = ManuscriptSections::read(xml);
    if (sections) {
        for (const auto &[title, text] : *sections) {
            // A title is a cleaned name: never a path separator.
            if (title.contains(QLatin1Char('/'))) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
