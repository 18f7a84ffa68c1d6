#pragma once
// Cover paths that together hold every cover name the program may draw.
#include "core/database_code.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace qlt::test {

// Adds to the list cards whose cover paths, each under 65,536 characters,
// hold every eight-digit word of the digits 1 to 8: a sequence that holds
// each such word once, cut into pieces that overlap by seven digits.
inline void add_every_cover_name(TOmaList &list)
{
    std::string sequence;
    const int k = 8, n = 8;
    std::vector<int> a(size_t(k * n), 0);
    std::function<void(int, int)> step = [&](int t, int p) {
        if (t > n) {
            if (n % p == 0)
                for (int j = 1; j <= p; ++j)
                    sequence += char('1' + a[size_t(j)]);
            return;
        }
        a[size_t(t)] = a[size_t(t - p)];
        step(t + 1, p);
        for (int j = a[size_t(t - p)] + 1; j < k; ++j) {
            a[size_t(t)] = j;
            step(t + 1, t);
        }
    };
    step(1, 1);
    sequence += sequence.substr(0, 7);
    constexpr size_t kPiece = 60000;
    for (size_t start = 0; start + 7 < sequence.size(); start += kPiece - 7)
        list.add(std::make_unique<TKortti>()).kansikuva = QString::fromLatin1(sequence.substr(start, kPiece));
}

} // namespace qlt::test
