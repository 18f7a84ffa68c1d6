#pragma once
// What the benchmark programs share: an interaction seam that answers every
// box with its "no" answer and only writes the texts to stderr, and random
// words for generated cards, and the timing loop of a benchmark.
#include "platform/interaction.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>

namespace qlt::bench {

class SilentUi final : public Interaction {
public:
    int messageDlg(const QString &text, MsgType, Buttons) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return mrNo;
    }
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    std::optional<QString> openFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int execModal(QDialog &) override { return mrCancel; }
    void beep() override {}
};

// A word of pituus letters, each one draw of rng over kirjaimet.
inline QString sana(std::mt19937 &rng, int pituus, std::u16string_view kirjaimet)
{
    QString s;
    for (int i = 0; i < pituus; ++i)
        s += QChar(kirjaimet[rng() % kirjaimet.size()]);
    return s;
}

// Times f once per iteration by the wall clock (the benchmark uses manual
// time) and stores the mean seconds in ajat[nimi].
template <class F>
void mittaa(benchmark::State &state, std::map<std::string, double> &ajat, const std::string &nimi, F &&f)
{
    double yhteensa = 0;
    int kerrat = 0;
    for (auto _ : state) {
        const auto alku = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> kesto = std::chrono::steady_clock::now() - alku;
        state.SetIterationTime(kesto.count());
        yhteensa += kesto.count();
        ++kerrat;
    }
    ajat[nimi] = yhteensa / kerrat;
}

} // namespace qlt::bench
