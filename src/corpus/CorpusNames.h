// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How names from the service become names in a corpus folder and values in
// a request.
namespace corpus {

// Every character that is not a Unicode word character becomes "_", and a
// leading digit gets "_" in front.
QString clean_name(const QString &dirty);
// UTF-8 bytes; letters, digits and "_.-~/" stay, every other byte is %XX.
QString percent_encode(const QString &text);

} // namespace corpus
