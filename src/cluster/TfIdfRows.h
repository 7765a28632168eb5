// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowSpace.h"

// Word counts weighted by inverse document frequency and scaled to unit
// length: rare words weigh above common ones, long and short sentences alike.
class TfIdfRows : public RowSpace
{
public:
    numeric::HeldRows rows(const Sentences &sentences,
                           const numeric::StopCheck &stop) const override;
};
