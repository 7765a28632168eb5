// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowSpace.h"

// Rows of word counts: sentences alike in the words they use and how often,
// which sorts them by length as well.
class CountRows : public RowSpace
{
public:
    numeric::HeldRows rows(const Sentences &sentences,
                           const numeric::StopCheck &stop) const override;
    bool whole_numbers() const override { return true; }
};
