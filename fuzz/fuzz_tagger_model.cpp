// SPDX-License-Identifier: GPL-3.0-or-later
// The tagger's statistics loader on any file content.
#include "TaggerModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    try {
        TaggerModel::readStatistics(QStringLiteral("fuzz.yml"), bytes,
                                    [](std::string_view, const TaggerModel::Values &values) {
                                        for (const auto &value : values) {
                                            if (!std::isfinite(value.second) || value.second < 0) {
                                                __builtin_trap();
                                            }
                                        }
                                    });
    } catch (const std::runtime_error &) {
        // a damaged file: refused with its name and line
    }
    return 0;
}
