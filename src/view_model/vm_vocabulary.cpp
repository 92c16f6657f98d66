/*
 * Keeps each word list in a function-local static built on first use, so the references and row
 * pointers handed out stay valid while the program runs; the lookups scan a list in order and the
 * first match wins.
 */
#include "vm_vocabulary.h"

#include <QStringList>

const std::vector<vm_word_t>& vm_vocabulary_t::noise_references()
{
    static const std::vector<vm_word_t> words = {
        {0, "SNR", "SNR", "snr", "SNR"},
        {1, "Es/N0", "EsN0", "es_n0", "Es/N0"},
        {2, "Eb/N0", "EbN0", "eb_n0", "Eb/N0"},
    };
    return words;
}

const std::vector<vm_word_t>& vm_vocabulary_t::phase_plans()
{
    static const std::vector<vm_word_t> words = {
        {0, "Random Phase", "Random", "random", "random"},
        {1, "Zero Phase", "Zero", "zero", "zero"},
        {2, "Newman Phase", "Newman", "newman", "Newman"},
        {3, "Low Crest Phase", "LowCrest", "low_crest", "low crest"},
    };
    return words;
}

const vm_word_t* vm_vocabulary_t::find(const std::vector<vm_word_t>& words, int code)
{
    for (const vm_word_t& w : words)
        if (w.code == code)
            return &w;
    return nullptr;
}

int vm_vocabulary_t::code_of_header(const std::vector<vm_word_t>& words, const QString& header)
{
    // Exact, case-sensitive match on the header spelling alone: "EsN0" gives 1, while "esn0" and
    // the label "Es/N0" give -1.
    for (const vm_word_t& w : words)
        if (header == w.header)
            return w.code;
    return -1;
}

QString vm_vocabulary_t::valid_values(const std::vector<vm_word_t>& words)
{
    QStringList out;
    for (const vm_word_t& w : words)
        out << QString("%1 (%2)").arg(w.code).arg(w.help);
    return "one of " + out.join(", ");
}
