#pragma once
// The texts the program has shown through the scripted seam so far.
#include "support/scripted_interaction.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>

namespace qlt::test {

// The texts shown so far of these kinds, in order; message boxes by default.
inline QStringList viestit(std::initializer_list<Shown::Kind> lajit = {Shown::Message})
{
    QStringList r;
    for (const Shown &s : scripted().shown())
        if (std::find(lajit.begin(), lajit.end(), s.kind) != lajit.end())
            r << s.text;
    return r;
}

} // namespace qlt::test
